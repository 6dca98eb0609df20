// The divisor search as a plain loop, one division per candidate: what the
// benchmark holds the program's own search against. Reads numbers until the
// input ends and writes, for each, its divisors from 2 to half of it, then
// how many there are.
#include <iostream>

int main()
{
    int n = 0;
    while (std::cin >> n) {
        int s = 0;
        for (int i = 2; i <= n / 2; ++i) {
            if (n % i == 0) {
                ++s;
                std::cout << i << ' ';
            }
        }
        std::cout << s << '\n';
    }
    return 0;
}
