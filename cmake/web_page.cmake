# Run by cmake -P: the page, web/osztok.html.in with the page's and the
# worker's scripts and the module in it, the module as hex digits, which
# CMake makes itself (it has no base64). Nothing in it depends on where it
# is built.
file(READ ${MODULE} module HEX)
file(READ ${WEB}/page.js page_js)
file(READ ${WEB}/worker.js worker_js)
file(READ ${WEB}/osztok.html.in template)
string(CONFIGURE "${template}" page @ONLY)
file(WRITE ${PAGE} "${page}")
