# The scaling table as a plot: the time of one search against n, both
# axes logarithmic, so that linear growth is a line of slope one and a
# constant factor a constant gap between two lines.
# usage: gnuplot -e "table='TABLE'; plot_file='SVG'" bench/scaling.gp
set terminal svg size 720,480 dynamic font "sans,13"
set output plot_file
set logscale xy
set format x "10^{%L}"
set format y "10^{%L}"
set xlabel "n (a prime: n/2 - 1 candidates, no divisor)"
set ylabel "seconds for one search"
set key top left
set grid
plot table using 1:4 with linespoints pointtype 7 title "plain remainder loop", \
     table using 1:3 with linespoints pointtype 5 title "osztok"
