// osztok: asks for a positive whole number, writes its proper divisors (2 up to
// half the number) and how many there are, and asks whether to run again.
// The texts are ISO 8859-2 bytes and go out unchanged; a Windows console is
// told to read them as code page 1250 for as long as the program runs.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

int count(int n);
// Never inlined, so that each block of the search is a call of its own (see
// count). Outside the unnamed namespace, by the name that cmake/asyncify.cmake
// gives to keep asyncify out of the search; the web build fails without it.
[[gnu::noinline]] int count_between(int n, int from, int to);

namespace {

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
// "osztok: nem olvasható a bemenet" (the input cannot be read)
const char *const read_error = "osztok: nem olvashat\363 a bemenet";
// "osztok: nem írható a kimenet" (the output cannot be written)
const char *const write_error = "osztok: nem \355rhat\363 a kimenet";

void use_text_page();
bool entry(int &n);
bool answer(char &ch);
int first_byte();
int next_byte();
bool space(int x);
bool flushed();
int stop();
int fail(const char *what, int cause);

}  // namespace

int main()
{
    use_text_page();
    char ch = 0;
    do {
        int n = 0;
        bool hiba = false;
        do {
            std::cout << prompt;
            if (!flushed() || !entry(n))
                return stop();
            hiba = n < 1;
            if (hiba)
                std::cout << complaint << std::endl;
        } while (hiba);
        const int s = count(n);
        std::cout << summary_head << n << summary_mid << s << std::endl;
        std::cout << std::endl << question;
        if (!flushed() || !answer(ch))
            return stop();
    } while (ch != 'n' && ch != 'N');
    return 0;
}

// Writes each divisor of n from 2 to n/2 as it is found and returns how many.
// The candidates go in blocks, each a call of its own: a browser may optimize a
// function for its next call only, never the call that runs, so that a long
// search runs optimized after its first few blocks.
int count(int n)
{
    const int block = 1 << 20;  // candidates, about a millisecond's work
    int s = 0;
    for (int from = 2; from <= n / 2; from += block)
        s += count_between(n, from, n / 2 - from < block ? n / 2 : from + block - 1);
    return s;
}

// Writes each divisor of n from `from` to `to` as it is found and returns how
// many. Every candidate i gets its exact remainder r, with n = q*i + r. Once
// q <= i, n < i*(i+1), so n/i - n/(i+1) < 1: q falls by at most one per step,
// and the next remainder is r - q, or r - q + i with q - 1 where that is
// negative. Then r - q lies within -n..n and r - q + i < 2i <= n: nothing
// overflows. Its one caller, count, gives n and then the range, low end first:
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
int count_between(int n, int from, int to)
{
    int s = 0;
    const auto found = [&s](int d) {
        ++s;
        std::cout << d << ' ';
    };
    int i = from;
    int q = 0;
    int r = 0;
    for (; i <= to; ++i) {
        q = n / i;
        r = n % i;
        if (r == 0)
            found(i);
        if (q <= i)
            break;
    }
    // Mostly r - q is still positive: one test then, and the rare wrap or
    // divisor behind it.
    const auto step = [&](int k) {
        r -= q;
        if (r <= 0) {
            if (r < 0) {
                --q;
                r += k;
            }
            if (r == 0)
                found(k);
        }
    };
    // Sixteen steps a turn, written out by the compiler: the loop's own
    // test, and the check that a browser puts at the head of every loop, then
    // come once in sixteen candidates. Step by step, Firefox and WebKit took
    // twice the native time, most of it on these.
    for (++i; i <= to - 15; i += 16) {
#pragma GCC unroll 16
        for (int k = i; k < i + 16; ++k)
            step(k);
    }
    for (; i <= to; ++i)
        step(i);
    return s;
}

namespace {

// Standard input is read through stdio alone, never std::cin: a second layer
// with a buffer of its own could lose input, and the error flag of stdin
// tells a failed read from the end of input.

// Reads one word and sets n to its leading sign and digits, the rest ignored:
// 0 when there are none or when the number is beyond int, so that it is
// rejected, not wrapped. A word may be of any length, so only its value is
// kept, never the word. False when no word could be read.
bool entry(int &n)
{
    int x = first_byte();
    if (x == EOF)
        return false;
    const bool minus = x == '-';
    if (minus || x == '+')
        x = next_byte();
    long long v = 0;  // stops growing once it is past the int range
    for (; x >= '0' && x <= '9'; x = next_byte())
        if (v <= INT_MAX)
            v = v * 10 + (x - '0');
    while (x != EOF && !space(x))
        x = next_byte();
    if (x == EOF && std::ferror(stdin) != 0)
        return false;
    // The blank that ends the word stays unread; one byte always goes back.
    if (x != EOF)
        static_cast<void>(std::ungetc(x, stdin));
    n = minus || v > INT_MAX ? 0 : static_cast<int>(v);  // below 1 either way
    return true;
}

// The answer is one byte, the first after white space; the rest of its line
// is left for the next entry. False when there is none.
bool answer(char &ch)
{
    const int x = first_byte();
    if (x == EOF)
        return false;
    ch = static_cast<char>(x);
    return true;
}

int first_byte()
{
    int x = next_byte();
    while (x != EOF && space(x))
        x = next_byte();
    return x;
}

int next_byte()
{
#ifdef _WIN32
    return std::getc(stdin);
#else
    return getc_unlocked(stdin);
#endif
}

// The bytes that formatted extraction skips in the "C" locale.
bool space(int x)
{
    return x == ' ' || (x >= '\t' && x <= '\r');
}

// Puts the prompt or the question out before the program waits for input;
// false when the output is dead, which must end the run rather than wait.
bool flushed()
{
    return static_cast<bool>(std::cout.flush());
}

// Input is over, cannot be read, or the output is dead. A line end lets a
// terminal's next prompt start on a fresh line. Each check comes straight
// after the call that failed, so errno still holds its cause.
int stop()
{
    const int cause = errno;
    if (!std::cout)
        return fail(write_error, cause);
    const bool unreadable = std::ferror(stdin) != 0;
    std::cout << std::endl;
    if (unreadable)
        return fail(read_error, cause);
    if (!std::cout)
        return fail(write_error, errno);
    return 0;
}

// One line on standard error, with the system's cause when there is one.
int fail(const char *what, int cause)
{
    std::cerr << what;
    if (cause != 0)
        std::cerr << ": " << std::strerror(cause);
    std::cerr << std::endl;
    return 1;
}

#ifdef _WIN32
// A Windows console shows bytes in its output code page, 852 or 437 where
// the user has not chosen otherwise, which garbles the accents. It is shared
// with the shell that started the program, so its own page goes back on
// every way out: a return from main, and Ctrl-C, Ctrl-Break or a closed
// window, which end the process without returning. Pipes and files are
// left alone.
UINT own_page = 0;

void restore_page()
{
    if (own_page != 0)
        SetConsoleOutputCP(own_page);
}

BOOL WINAPI on_console_event(DWORD)
{
    restore_page();
    return FALSE;  // and let the default handler end the process
}

void use_text_page()
{
    DWORD mode = 0;
    const UINT page = GetConsoleOutputCP();
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) || page == 1250)
        return;
    if (!SetConsoleOutputCP(1250))
        return;
    own_page = page;
    std::atexit(restore_page);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}
#else
// Elsewhere the terminal's encoding is the user's business (see luit).
void use_text_page() {}
#endif

}  // namespace
