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
#include <locale>

#ifdef _WIN32
#include <windows.h>
#endif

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
int count(int n);
bool entry(int &n);
bool waiting();
int stop();
int fail(const char *what, int cause);

int main()
{
    use_text_page();
    char ch = 0;
    do {
        int n = 0;
        bool hiba = false;
        do {
            std::cout << prompt;
            if (!waiting() || !entry(n))
                return stop();
            hiba = n < 1;
            if (hiba)
                std::cout << complaint << std::endl;
        } while (hiba);
        const int s = count(n);
        std::cout << summary_head << n << summary_mid << s << std::endl;
        std::cout << std::endl << question;
        if (!waiting() || !(std::cin >> ch))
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

// Reads one word and sets n to its leading sign and digits, the rest ignored:
// 0 when there are none or when the number is beyond int, so that it is
// rejected, not wrapped. A word may be of any length, so only its value is
// kept, never the word. False when no word could be read.
bool entry(int &n)
{
    using traits = std::char_traits<char>;
    char c = 0;
    if (!(std::cin >> c))
        return false;
    const auto &ctype = std::use_facet<std::ctype<char>>(std::cin.getloc());
    std::streambuf &in = *std::cin.rdbuf();
    bool leading = true;  // still in the leading digits
    long long v = 0;      // stops growing just past the int range
    const auto take = [&](char d) {
        leading = leading && d >= '0' && d <= '9';
        if (leading && v <= INT_MAX + 1LL)
            v = v * 10 + (d - '0');
    };
    const bool minus = c == '-';
    if (!minus && c != '+')
        take(c);
    const auto eof = traits::eof();
    auto x = in.sgetc();
    for (; !traits::eq_int_type(x, eof) && !ctype.is(std::ctype_base::space, traits::to_char_type(x));
         x = in.snextc())
        take(traits::to_char_type(x));
    if (traits::eq_int_type(x, eof)) {
        // The word ran to the end of input, or the input failed under it.
        std::cin.setstate(std::ios::eofbit);
        if (std::ferror(stdin))
            return false;
    }
    v = minus ? -v : v;
    n = v < INT_MIN || v > INT_MAX ? 0 : static_cast<int>(v);
    return true;
}

// The prompt or the question must be out before the program waits for input,
// and a dead output must end the run rather than wait.
bool waiting()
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
    const bool unreadable = std::ferror(stdin) || std::cin.bad();
    std::cout << std::endl;
    if (unreadable)
        return fail(read_error, std::ferror(stdin) ? cause : 0);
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
