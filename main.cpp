// osztok: asks for a positive whole number, writes its proper divisors (2 up to
// half the number) and how many there are, and asks whether to run again.
// The texts are ISO 8859-2 bytes and go out unchanged, whatever the console's
// code page.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

// "Adja meg a pozitív egész számot: "
const char *const prompt = "Adja meg a pozit\355v eg\351sz sz\341mot: ";
// "Hibás számforma!"
const char *const complaint = "Hib\341s sz\341mforma!";
// "A(z) "
const char *const summary_head = "A(z) ";
// " valódi osztóinak száma: "
const char *const summary_mid = " val\363di oszt\363inak sz\341ma: ";
// "Futtassam újra? (I/N)"
const char *const question = "Futtassam \372jra? (I/N)";
// "osztok: nem írható a kimenet" (the output cannot be written)
const char *const write_error = "osztok: nem \355rhat\363 a kimenet";

int count(int n);
int number(const std::string &str);
int stop();

int main()
{
    char ch = 0;
    do {
        int n = 0;
        bool hiba = false;
        do {
            std::cout << prompt;
            std::string str;
            // The tie flushes the prompt before the read, so a dead output shows here.
            if (!(std::cin >> str) || !std::cout)
                return stop();
            n = number(str);
            hiba = n < 1;
            if (hiba)
                std::cout << complaint << std::endl;
        } while (hiba);
        const int s = count(n);
        std::cout << summary_head << n << summary_mid << s << std::endl;
        std::cout << std::endl << question;
        if (!(std::cin >> ch) || !std::cout)
            return stop();
    } while (ch != 'n' && ch != 'N');
    return 0;
}

// Writes each divisor of n from 2 to n/2 as it is found and returns how many.
int count(int n)
{
    int s = 0;
    for (int i = 2; i <= n / 2; ++i) {
        if (n % i == 0) {
            ++s;
            std::cout << i << ' ';
        }
    }
    return s;
}

// The leading sign and digits of the word, the rest ignored; 0 when there are
// none. A value beyond int is 0 too, so that it is rejected, not wrapped.
int number(const std::string &str)
{
    errno = 0;
    const long long v = std::strtoll(str.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return 0;
    return static_cast<int>(v);
}

// Input is over or the output is dead. A line end lets a terminal's next
// prompt start on a fresh line; a dead output is a failure.
int stop()
{
    if (std::cout)
        std::cout << std::endl;
    if (std::cout)
        return 0;
    std::cerr << write_error << std::endl;
    return 1;
}
