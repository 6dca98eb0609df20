// Test helper for the Windows build: runs a program in this console and
// writes the console's output code page before, while and after it runs to
// a report file, as "before 437 during 437,1250 after 437" (during: each
// page seen, in order). With --pipe the program's standard input and output
// are pipes instead: it gets "12 n" once its prompt has arrived. Each page
// is also written to REPORT.seen the moment it is seen, so that keys for
// the program can wait until the helper has seen the page.
//
// usage: console_page REPORT [--pipe] PROGRAM

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// Ctrl-C is for the program under test; this helper must live to report.
BOOL WINAPI keep_running(DWORD)
{
    return TRUE;
}

FILE *seen_now = nullptr;

void note(std::vector<UINT> &seen)
{
    const UINT page = GetConsoleOutputCP();
    if (seen.empty() || seen.back() != page) {
        seen.push_back(page);
        if (seen_now) {
            std::fprintf(seen_now, "%u\n", page);
            std::fflush(seen_now);
        }
    }
}

// Samples the page while the program runs, for `ms` or until it ends.
void watch(HANDLE process, std::vector<UINT> &seen, DWORD ms)
{
    for (DWORD waited = 0; waited < ms; waited += 10) {
        note(seen);
        if (WaitForSingleObject(process, 10) != WAIT_TIMEOUT)
            break;
    }
    note(seen);
}

}  // namespace

int main(int argc, char **argv)
{
    const bool piped = argc == 4 && std::strcmp(argv[2], "--pipe") == 0;
    if (argc != 3 && !piped) {
        std::fprintf(stderr, "usage: console_page REPORT [--pipe] PROGRAM\n");
        return 2;
    }
    SetConsoleCtrlHandler(keep_running, TRUE);
    seen_now = std::fopen((std::string(argv[1]) + ".seen").c_str(), "w");
    const UINT before = GetConsoleOutputCP();

    STARTUPINFOA start{};
    start.cb = sizeof start;
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
    if (piped) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&in_read, &in_write, &inherit, 0) ||
            !CreatePipe(&out_read, &out_write, &inherit, 0))
            return 2;
        SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = in_read;
        start.hStdOutput = out_write;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::string command = std::string("\"") + argv[argc - 1] + "\"";
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &child)) {
        std::fprintf(stderr, "console_page: cannot start %s: error %lu\n", argv[argc - 1],
                     GetLastError());
        return 2;
    }
    std::vector<UINT> seen;
    if (piped) {
        CloseHandle(in_read);
        CloseHandle(out_write);
        char buf[256];
        DWORD got = 0;
        ReadFile(out_read, buf, sizeof buf, &got, nullptr);  // the prompt: it waits now
        watch(child.hProcess, seen, 300);
        DWORD put = 0;
        WriteFile(in_write, "12 n\n", 5, &put, nullptr);
        CloseHandle(in_write);
        while (ReadFile(out_read, buf, sizeof buf, &got, nullptr) && got > 0) {
        }
    }
    watch(child.hProcess, seen, INFINITE);
    WaitForSingleObject(child.hProcess, INFINITE);
    const UINT after = GetConsoleOutputCP();

    FILE *report = std::fopen(argv[1], "w");
    if (!report)
        return 2;
    std::fprintf(report, "before %u during ", before);
    for (size_t i = 0; i < seen.size(); ++i)
        std::fprintf(report, "%s%u", i ? "," : "", seen[i]);
    std::fprintf(report, " after %u\n", after);
    return std::fclose(report) == 0 ? 0 : 2;
}
