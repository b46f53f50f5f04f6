// The terminal itself: ncurses started on the given streams and ended again,
// and the guards that give the terminal back on every way out. Signals that
// end the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and crashes (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) write the prepared restore sequence and
// put back the terminal's modes with async-signal-safe calls only, then hand
// the signal on to whoever had it before (the default, or the sanitizer's
// report). An exit without the view's own ending restores it from atexit, and
// in a sanitizer build so does an AddressSanitizer report's end of the program.
// While the screen is up the program's standard output goes into a pipe that
// the view keeps draining (the console line shows what the program printed);
// ending the screen writes it back out.
#include "tuiview.h"

#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define TICKERLENS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TICKERLENS_SANITIZED 1
#endif
#endif
#if TICKERLENS_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform::tui {

namespace {

const int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int SignalSlots = 65;
const size_t RestoreMax = 512;         // the restore sequence, built before it is needed
const size_t ConsoleKeep = 64 * 1024;  // bytes of caught output kept to write out at the end
const int ConsolePipeSize = 1 << 20;

SCREEN *Screen = nullptr;
volatile sig_atomic_t ScreenUp = 0;
int TerminalIn = -1, TerminalOut = -1;
struct termios ShellModes;
bool HaveShellModes = false;
char RestoreBytes[RestoreMax];
size_t RestoreLength = 0;
std::string ClearAtEnd; // the screen's clearing, for a terminal without an alternate screen
struct sigaction Previous[SignalSlots];
bool HandlersInstalled = false;

// The streams of the last start, for a start again.
FILE *LastOut = nullptr, *LastIn = nullptr;
std::string LastType;
bool LastCatch = false;

// The caught standard output.
int SavedStdout = -1;
int ConsoleRead = -1;
std::string Console;      // everything caught, the last ConsoleKeep bytes of it
std::string ConsoleLine;  // the line being received
// A copy of both for a signal's way out, which may not touch the strings.
char KeptBytes[ConsoleKeep];
volatile sig_atomic_t KeptLength = 0;
volatile sig_atomic_t ConsoleWritten = 0; // written out by a signal's way out
volatile sig_atomic_t Continued = 0;      // SIGCONT came: the modes and the screen to put back

// A capability's bytes as written raw: without its padding ("$<2>"), which
// only tputs understands and which would show on the screen as it stands.
std::string Capability(const char *name)
{
    char *text = tigetstr(name);
    if (!text || text == reinterpret_cast<char *>(-1))
        return std::string();
    std::string bytes;
    for (const char *at = text; *at; ++at) {
        const char *end = at[0] == '$' && at[1] == '<' ? std::strchr(at, '>') : nullptr;
        if (end)
            at = end;
        else
            bytes += *at;
    }
    return bytes;
}

void AddRestoreText(const char *text)
{
    size_t length = std::strlen(text);
    if (RestoreLength + length < RestoreMax) {
        std::memcpy(RestoreBytes + RestoreLength, text, length);
        RestoreLength += length;
    }
}

void AddRestore(const char *capability) { AddRestoreText(Capability(capability).c_str()); }

// Async-signal-safe: write(2), tcsetattr(3) and dup2(2) only.
void RestoreFromSignal()
{
    if (!ScreenUp)
        return;
    ScreenUp = 0;
    if (TerminalOut >= 0 && RestoreLength > 0) {
        ssize_t ignored = write(TerminalOut, RestoreBytes, RestoreLength);
        (void)ignored;
    }
    if (HaveShellModes && TerminalIn >= 0)
        tcsetattr(TerminalIn, TCSANOW, &ShellModes);
    if (SavedStdout >= 0 && dup2(SavedStdout, STDOUT_FILENO) >= 0) {
        // What the program printed reaches its standard output on this way out too.
        ConsoleWritten = 1;
        ssize_t ignored = write(STDOUT_FILENO, KeptBytes, static_cast<size_t>(KeptLength));
        char buffer[4096];
        for (ssize_t count; ConsoleRead >= 0 && (count = read(ConsoleRead, buffer, sizeof buffer)) > 0;)
            ignored = write(STDOUT_FILENO, buffer, static_cast<size_t>(count));
        (void)ignored;
    }
}

#ifdef __SANITIZE_ADDRESS__
void RestoreAndReport(const char *report)
{
    bool wasUp = ScreenUp;
    RestoreFromSignal();
    if (wasUp && report) {
        ssize_t ignored = write(STDERR_FILENO, report, std::strlen(report));
        (void)ignored;
    }
}
#endif

bool IsFault(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void OnSignal(int signal, siginfo_t *info, void *)
{
    int saved = errno;
    RestoreFromSignal();
    if (signal > 0 && signal < SignalSlots)
        sigaction(signal, &Previous[signal], nullptr);
    // A real fault happens again when the handler returns, now reaching the
    // previous handler with its own details; anything sent is sent again.
    if (!(IsFault(signal) && info && info->si_code > 0))
        raise(signal);
    errno = saved;
}

// A stack of its own for the handler, so that a crash by stack overflow still
// gives the terminal back (unless another alternate stack is set already).
alignas(16) char HandlerStack[64 * 1024];

void InstallHandlers()
{
    if (HandlersInstalled)
        return;
    HandlersInstalled = true;
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own = {};
        own.ss_sp = HandlerStack;
        own.ss_size = sizeof HandlerStack;
        sigaltstack(&own, nullptr);
    }
    for (int signal : HandledSignals) {
        struct sigaction action = {};
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        struct sigaction before = {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler == SIG_IGN && !(before.sa_flags & SA_SIGINFO))
            continue; // ignored on purpose (nohup): stays ignored
        Previous[signal] = before;
        sigaction(signal, &action, nullptr);
    }
    // No SA_RESTART: a wait in progress ends, so the screen comes back at once.
    struct sigaction resume = {};
    resume.sa_handler = [](int) { Continued = 1; };
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, nullptr);
    std::atexit([] { Terminal_End(); });
#if TICKERLENS_SANITIZED
    // A sanitizer's report ends the program without a signal or atexit.
    __sanitizer_set_death_callback(RestoreFromSignal);
#endif
#ifdef __SANITIZE_ADDRESS__
    // Its report was written onto the screen, which leaving it takes away: once more, after.
    __asan_set_error_report_callback(RestoreAndReport);
#endif
}

// ncursesw needs a UTF-8 character type to read and write wide characters.
void UseUtf8Characters()
{
    std::setlocale(LC_CTYPE, "");
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void CatchConsole()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    fflush(stdout);
    SavedStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (SavedStdout < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    fcntl(fds[1], F_SETPIPE_SZ, ConsolePipeSize);
    // A program that prints more than the pipe holds while the view is not
    // reading loses lines instead of stopping.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    ConsoleRead = fds[0];
    KeptLength = 0;
    ConsoleWritten = 0;
}

void ReleaseConsole()
{
    if (SavedStdout < 0)
        return;
    fflush(stdout);
    Terminal_DrainConsole();
    dup2(SavedStdout, STDOUT_FILENO);
    close(SavedStdout);
    SavedStdout = -1;
    close(ConsoleRead);
    ConsoleRead = -1;
    // What the program printed meanwhile reaches its standard output after all.
    Console += ConsoleLine;
    ConsoleLine.clear();
    if (!Console.empty() && !ConsoleWritten) {
        fwrite(Console.data(), 1, Console.size(), stdout);
        fflush(stdout);
    }
    Console.clear();
    KeptLength = 0;
}

} // namespace

bool Terminal_Start(FILE *out, FILE *in, const char *type, bool catchConsole)
{
    if (Screen)
        return true;
    LastOut = out;
    LastIn = in;
    LastType = type ? type : "";
    LastCatch = catchConsole;
    UseUtf8Characters();
    TerminalIn = fileno(in);
    TerminalOut = fileno(out);
    HaveShellModes = tcgetattr(TerminalIn, &ShellModes) == 0;
    InstallHandlers();
    Screen = newterm(type, out, in);
    if (!Screen)
        return false;
    set_term(Screen);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    curs_set(0);
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    if (has_colors()) {
        start_color();
        use_default_colors();
    }
    // Ctrl+Q and Ctrl+S are keys here, not flow control, and Ctrl+C copies a
    // row instead of interrupting (a SIGINT sent from outside still ends it).
    struct termios modes;
    if (tcgetattr(TerminalIn, &modes) == 0) {
        modes.c_iflag &= ~(IXON | IXOFF);
        modes.c_cc[VINTR] = _POSIX_VDISABLE;
        tcsetattr(TerminalIn, TCSANOW, &modes);
        def_prog_mode();
    }
    RestoreLength = 0;
    AddRestoreText("\033[?1000l\033[?1002l\033[?1006l"); // mouse reports off
    AddRestore("sgr0");
    AddRestore("cnorm");
    AddRestore("rmkx");
    AddRestore("rmcup");
    // Without an alternate screen to leave, the screen is cleared instead: the
    // shell then goes on below what it printed, not over the view's last lines.
    ClearAtEnd = Capability("rmcup").empty() ? Capability("clear") : std::string();
    AddRestoreText(ClearAtEnd.c_str());
    if (catchConsole)
        CatchConsole();
    ScreenUp = 1;
    return true;
}

void Terminal_Send(const std::string &bytes)
{
    if (!ScreenUp || TerminalOut < 0)
        return;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(TerminalOut, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += static_cast<size_t>(wrote);
    }
}

void Terminal_End()
{
    if (!Screen)
        return;
    if (ScreenUp) {
        mousemask(0, nullptr);
        curs_set(1);
        endwin();
        Terminal_Send(ClearAtEnd);
    }
    ScreenUp = 0;
    delscreen(Screen);
    Screen = nullptr;
    if (HaveShellModes && TerminalIn >= 0)
        tcsetattr(TerminalIn, TCSANOW, &ShellModes);
    ReleaseConsole();
}

bool Terminal_Restart()
{
    if (Screen)
        return true;
    if (!LastOut || !LastIn)
        return false;
    return Terminal_Start(LastOut, LastIn, LastType.empty() ? nullptr : LastType.c_str(), LastCatch);
}

bool Terminal_Active() { return Screen != nullptr; }

bool Terminal_Continued()
{
    if (!Continued || !ScreenUp)
        return false;
    Continued = 0;
    reset_prog_mode();
    clearok(curscr, TRUE);
    return true;
}

int Terminal_InputFd() { return TerminalIn; }

int Terminal_ConsoleFd() { return ConsoleRead; }

bool Terminal_DrainConsole()
{
    if (ConsoleRead < 0)
        return false;
    bool got = false;
    char buffer[4096];
    for (;;) {
        ssize_t count = read(ConsoleRead, buffer, sizeof buffer);
        if (count <= 0)
            break;
        got = true;
        for (ssize_t i = 0; i < count; ++i) {
            char c = buffer[i];
            ConsoleLine += c;
            if (c != '\n')
                continue;
            Console += ConsoleLine;
            ConsoleLine.clear();
        }
        if (ConsoleLine.size() > ConsoleKeep) // a line without end: keep its tail
            ConsoleLine.erase(0, ConsoleLine.size() - ConsoleKeep);
    }
    if (Console.size() > ConsoleKeep)
        Console.erase(0, Console.size() - ConsoleKeep);
    if (got) { // the last ConsoleKeep bytes of both, for a signal's way out
        KeptLength = 0;
        size_t line = std::min(ConsoleLine.size(), ConsoleKeep);
        size_t lines = std::min(Console.size(), ConsoleKeep - line);
        std::memcpy(KeptBytes, Console.data() + Console.size() - lines, lines);
        std::memcpy(KeptBytes + lines, ConsoleLine.data() + ConsoleLine.size() - line, line);
        KeptLength = static_cast<sig_atomic_t>(lines + line);
    }
    return got;
}

} // namespace platform::tui
