#include "child_process.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "core/host_error.hpp"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#endif

namespace simhost {

namespace {

// 64 KiB of standard error is kept per child.
constexpr std::size_t kErrorOutputKept = 64 * 1024;

// Keeps the last kErrorOutputKept bytes: the end of a report says what went wrong.
void keepTail(std::string& collected, const char* data, std::size_t size) {
    // Appends, then trims from the front: 65,530 bytes kept plus 10 new gives 65,540, so the first
    // 4 are erased to leave 65,536.
    collected.append(data, size);
    if (collected.size() > kErrorOutputKept)
        collected.erase(0, collected.size() - kErrorOutputKept);
}

using Clock = std::chrono::steady_clock;

// Takes the first whole line (without its line end, CR LF or LF) out of what the child has written so far.
std::optional<std::string> takeLine(std::string& pending) {
    // Without a line feed the partial line stays in `pending` for the next read. "a\r\nb" gives
    // "a" and leaves "b".
    auto end = pending.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

// One phrase per kind, meant to follow "the child" or a similar subject in a sentence.
std::string ChildEnd::describe() const {
    std::ostringstream text;
    switch (kind) {
        case Kind::Exited:
            text << "exited with code " << code;
            break;
        case Kind::TimedOut:
            text << "did not finish in time and was killed";
            break;
        case Kind::Signalled:
#ifdef _WIN32
            // Exception codes print in hex, e.g. "crashed with exception 0xC0000005 (access
            // violation)".
            text << "crashed with exception 0x" << std::hex << std::uppercase << static_cast<uint32_t>(code);
            if (static_cast<uint32_t>(code) == 0xC0000005u)
                text << " (access violation)";
            else if (static_cast<uint32_t>(code) == 0xC00000FDu)
                text << " (stack overflow)";
#else
            text << "crashed with signal " << code;
            // strsignal may give null for an unknown number, in which case only the number is
            // printed.
            if (const char* name = strsignal(static_cast<int>(code)))
                text << " (" << name << ")";
#endif
            break;
    }
    return text.str();
}

#ifndef _WIN32

// POSIX state: each descriptor is -1 once closed or never opened, and `end` is set once the child
// has been reaped.
struct ChildProcess::State {
    pid_t pid = -1;
    int input = -1;   // we write, the child reads
    int output = -1;  // the child writes, we read
    int error = -1;   // the child's standard error, when collected
    std::string pending;
    std::string errorText;
    std::optional<ChildEnd> end;

    template <typename Started>
    explicit State(const Started& started)
        : pid(started.pid), input(started.input), output(started.output), error(started.error) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Pipes are closed first; a child not yet reaped is then killed and waited for, so no zombie
    // is left behind.
    ~State() {
        for (int fd : {input, output, error})
            if (fd >= 0)
                ::close(fd);
        if (pid > 0 && !end) {
            ::kill(pid, SIGKILL);
            int status = 0;
            // waitpid is retried when a signal interrupts it.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    // Setting -1 lets later calls see the descriptor as closed and skip it.
    void closeFd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Reads what is there on the child's standard error without waiting.
    void drainError() {
        char buffer[4096];
        // The error descriptor is non-blocking (set in forkChild), so a read with nothing waiting
        // fails with EAGAIN instead of blocking. A read of 0 means the child closed it.
        while (error >= 0) {
            ssize_t n = ::read(error, buffer, sizeof buffer);
            if (n > 0) {
                keepTail(errorText, buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0)
                closeFd(error);
            else if (errno != EINTR)
                break;  // EAGAIN: nothing more for now
        }
    }

    bool outputOpen() const { return output >= 0; }

    // Reads what is there (after awaitOutput); false at the end of the output.
    bool readSome(std::string& into) {
        char buffer[8192];
        while (true) {
            // A blocking read, called only after awaitOutput reported data or a hang-up. Any error
            // or end of file closes the output, so outputOpen turns false.
            ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                closeFd(output);
                return false;
            }
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
    }

    // Waits until the output has data or closes, or the deadline passes, collecting standard error
    // meanwhile so that a child writing much of it never blocks. False when the deadline passed.
    bool awaitOutput(Clock::time_point deadline) {
        while (true) {
            // The error descriptor is polled only while open: nfds becomes 1 once drainError has
            // closed it.
            pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
            // Rounded up: rounded down, the last millisecond before the deadline would be spent polling
            // without waiting, over and over.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Clamped to 0 after the deadline and capped at 2^30 ms, so the value fits poll's int
            // timeout.
            if (left < 0)
                left = 0;
            int ready = ::poll(fds, error >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
            if (ready < 0 && errno == EINTR)
                continue;
            // Standard error is drained as it arrives, then the loop polls again, since only the
            // output can end the wait.
            if (error >= 0 && fds[1].revents != 0)
                drainError();
            // POLLHUP or POLLERR count too: the next readSome reports the end.
            if (fds[0].revents != 0)
                return true;
            // Returns only when poll timed out or was woken by standard error alone, and the
            // deadline has passed.
            if (ready <= 0 && Clock::now() >= deadline)
                return false;
        }
    }

    // A status that is neither an exit nor a signal is recorded as an exit with code -1.
    void record(int status) {
        if (WIFEXITED(status))
            end = ChildEnd{ChildEnd::Kind::Exited, WEXITSTATUS(status)};
        else if (WIFSIGNALED(status))
            end = ChildEnd{ChildEnd::Kind::Signalled, WTERMSIG(status)};
        else
            end = ChildEnd{ChildEnd::Kind::Exited, -1};
    }
};

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe() {
    int fds[2];
    // O_CLOEXEC keeps every pipe out of programs exec'd later, here or in other children. dup2
    // then gives the child its standard descriptors without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw HostError(std::string("cannot make a pipe for a child process: ") + std::strerror(errno));
    return {fds[0], fds[1]};
}

// Connects the child's end of the pipes to its standard streams; runs in the child only.
void becomeChild(const Pipe& in, const Pipe& out, const Pipe& err, const ChildProcess::Options& options) {
    ::dup2(in.read, STDIN_FILENO);
    ::dup2(out.write, STDOUT_FILENO);
    // Without collection the child keeps this process's standard error.
    if (options.collectErrorOutput)
        ::dup2(err.write, STDERR_FILENO);
    // Without an exec the pipes' other ends stay open here; the child holding its own input's writing end
    // would never see that input end.
    for (int fd : {in.read, in.write, out.read, out.write, err.read, err.write})
        if (fd > STDERR_FILENO)
            ::close(fd);
    // setenv runs in the child only, so the parent's environment is untouched.
    for (const auto& [name, value] : options.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    // A parent that stopped reading must not kill the child with SIGPIPE before it can say so.
    ::signal(SIGPIPE, SIG_DFL);
}

// The parent's ends of a child's pipes.
struct Started {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int error = -1;
};

template <typename InChild>
Started forkChild(InChild inChild, const ChildProcess::Options& options) {
    // Pipe{} holds -1 twice, which the closing loops skip.
    Pipe in = makePipe(), out = makePipe(), err = options.collectErrorOutput ? makePipe() : Pipe{};
    std::fflush(nullptr);  // what this process has buffered is not the child's to write again
    pid_t pid = ::fork();
    // The errno is saved before the closes can change it.
    if (pid < 0) {
        int error = errno;
        for (int fd : {in.read, in.write, out.read, out.write, err.read, err.write})
            if (fd >= 0)
                ::close(fd);
        throw HostError(std::string("cannot start a child process: ") + std::strerror(error));
    }
    // inChild ends with _exit in both fork and start, so the child never runs the parent's code
    // below.
    if (pid == 0)
        inChild(in, out, err);  // never returns
    // The parent keeps the writing end of the child's input and the reading ends of its outputs.
    // Closing its copies of the child's ends lets it see end of file once the child exits.
    Started started{pid, in.write, out.read, err.read};
    ::close(in.read);
    ::close(out.write);
    // Non-blocking so drainError can read without waiting.
    if (err.read >= 0) {
        ::close(err.write);
        ::fcntl(err.read, F_SETFL, ::fcntl(err.read, F_GETFL) | O_NONBLOCK);
    }
    return started;
}

}  // namespace

// The body's return value becomes the copy's exit code. stdio is flushed first because _exit does
// not flush it.
ChildProcess ChildProcess::fork(const std::function<int()>& body, const Options& options) {
    Started started = forkChild(
        [&](const Pipe& in, const Pipe& out, const Pipe& err) {
            becomeChild(in, out, err, options);
            int code = body();
            std::fflush(nullptr);
            ::_exit(code);
        },
        options);
    return ChildProcess(std::make_unique<State>(started));
}

ChildProcess ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 const Options& options) {
    // Prepared before the fork: the child may only make async-signal-safe calls until exec.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string folder = options.workingDirectory.string();
    // If exec succeeds, the write end closes through O_CLOEXEC and the parent reads 0 bytes. If
    // exec or chdir fails, the child writes errno and exits with 127.
    Pipe status = makePipe();  // carries errno when exec fails; closes unread on success
    Started started = forkChild(
        [&](const Pipe& in, const Pipe& out, const Pipe& err) {
            ::close(status.read);
            becomeChild(in, out, err, options);
            // An empty working directory leaves the child where the parent is.
            if (folder.empty() || ::chdir(folder.c_str()) == 0)
                ::execv(argv[0], argv.data());
            int error = errno;
            [[maybe_unused]] auto written = ::write(status.write, &error, sizeof error);
            ::_exit(127);
        },
        options);
    ::close(status.write);
    int error = 0;
    ssize_t n = 0;
    // Blocks until the child has either exec'd or reported its failure.
    while ((n = ::read(status.read, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(status.read);
    // The failed child is reaped (it _exits right away) before the error is thrown, so it leaves
    // no zombie.
    if (n == sizeof error) {
        ChildProcess failed(std::make_unique<State>(started));
        failed.wait(std::chrono::seconds(5));
        throw HostError("cannot start " + program.string() + ": " + std::strerror(error));
    }
    return ChildProcess(std::make_unique<State>(started));
}

// Sends one line plus '\n', looping over partial writes. On failure the input is closed, so every
// later send returns false at once.
bool ChildProcess::send(std::string_view line) {
    if (!state_ || state_->input < 0)
        return false;
    std::string text(line);
    text += '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL is for sockets; a write to a closed pipe is kept from killing us by ignoring SIGPIPE
        // for the duration of the write.
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        ssize_t n = ::write(state_->input, text.data() + done, text.size() - done);
        int error = errno;
        ::sigaction(SIGPIPE, &previous, nullptr);
        // An interrupted write is retried from the same offset.
        if (n < 0 && error == EINTR)
            continue;
        if (n <= 0) {
            state_->closeFd(state_->input);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::closeInput() {
    if (state_)
        state_->closeFd(state_->input);
}

// Polls waitpid without blocking, with pauses of 50, 100, 200 µs and so on, up to 5 ms. At the
// deadline the child is killed and reaped, and the end is TimedOut with code 0. Once recorded, the
// end is returned by every later call.
ChildEnd ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (!state_)
        return ChildEnd{ChildEnd::Kind::Exited, -1};
    if (state_->end)
        return *state_->end;
    auto deadline = Clock::now() + timeout;
    auto pause = std::chrono::microseconds(50);
    while (true) {
        int status = 0;
        pid_t done = ::waitpid(state_->pid, &status, WNOHANG);
        if (done == state_->pid) {
            state_->record(status);
            // What the child wrote to standard error before ending is collected before returning.
            state_->drainError();
            return *state_->end;
        }
        // A waitpid failure other than an interruption, such as no child to wait for, is recorded
        // as an exit with code -1.
        if (done < 0 && errno != EINTR) {
            state_->end = ChildEnd{ChildEnd::Kind::Exited, -1};
            return *state_->end;
        }
        if (Clock::now() >= deadline) {
            ::kill(state_->pid, SIGKILL);
            while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
            }
            state_->drainError();
            state_->end = ChildEnd{ChildEnd::Kind::TimedOut, 0};
            return *state_->end;
        }
        // Collects standard error while waiting, so a child blocked writing it can finish.
        state_->drainError();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

// Kills and reaps a child not yet ended, recording whatever status waitpid reports.
void ChildProcess::kill() {
    if (state_ && !state_->end) {
        ::kill(state_->pid, SIGKILL);
        int status = 0;
        while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        state_->record(status);
    }
}

// A child found ended is reaped here and its end recorded.
bool ChildProcess::running() {
    if (!state_ || state_->end)
        return false;
    int status = 0;
    if (::waitpid(state_->pid, &status, WNOHANG) == state_->pid) {
        state_->record(status);
        return false;
    }
    return true;
}

std::string ChildProcess::errorOutput() {
    if (!state_)
        return {};
    // Drained first so the text includes everything written so far.
    state_->drainError();
    return state_->errorText;
}

int64_t ChildProcess::id() const {
    return state_ ? state_->pid : -1;
}

// Read from /proc/self/exe; an empty path when that link cannot be read.
std::filesystem::path currentProgram() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

#else  // _WIN32

// A child on Windows: anonymous pipes cannot be waited on with a deadline, so standard error is drained by
// a thread of its own and the output is polled with PeekNamedPipe.
struct ChildProcess::State {
    // Windows state: handles are null once closed, and `end` is set once the child's end is known.
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    std::string pending;
    std::mutex errorLock;
    std::string errorText;
    std::thread errorReader;
    std::optional<ChildEnd> end;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The child is terminated before the reader thread is joined. The thread's ReadFile returns
    // only when standard error closes, which a child still running would not do.
    ~State() {
        closeHandle(input);
        if (process.hProcess != nullptr && !end) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        closeHandle(output);
        if (errorReader.joinable())
            errorReader.join();  // ends when the child's standard error closes, at its end
        closeHandle(error);
        closeHandle(process.hProcess);
        closeHandle(process.hThread);
    }

    static void closeHandle(HANDLE& handle) {
        if (handle != nullptr)
            CloseHandle(handle);
        handle = nullptr;
    }

    // Runs on errorReader with blocking reads until the pipe breaks. It takes the lock because
    // errorOutput reads the text from another thread.
    void readErrors() {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(error, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            std::lock_guard<std::mutex> lock(errorLock);
            keepTail(errorText, buffer, n);
        }
    }

    // Waits until the output has data or closes, or the deadline passes. False when the deadline passed.
    bool awaitOutput(Clock::time_point deadline) {
        // Peeks with pauses from 100 µs doubling to 5 ms, since an anonymous pipe offers nothing
        // to wait on.
        auto pause = std::chrono::microseconds(100);
        while (true) {
            DWORD available = 0;
            if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr) || available > 0)
                return true;  // data, or a broken pipe that the next read reports as the end
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(5000));
        }
    }

    bool outputOpen() const { return output != nullptr; }

    // Reads what is there (after awaitOutput); false at the end of the output.
    bool readSome(std::string& into) {
        char buffer[8192];
        DWORD n = 0;
        // A failed or empty read closes the output, so outputOpen turns false.
        if (!ReadFile(output, buffer, sizeof buffer, &n, nullptr) || n == 0) {
            closeHandle(output);
            return false;
        }
        into.append(buffer, n);
        return true;
    }

    void record(DWORD code) {
        // Unhandled exceptions end a process with their NTSTATUS code, whose top bits mark an error.
        if ((code & 0xC0000000u) == 0xC0000000u)
            end = ChildEnd{ChildEnd::Kind::Signalled, static_cast<int64_t>(code)};
        else
            end = ChildEnd{ChildEnd::Kind::Exited, static_cast<int64_t>(code)};
    }
};

namespace {

// Quotes one argument so that the C runtime's command-line parser gives it back unchanged.
std::wstring quoteArgument(const std::wstring& argument) {
    // Returned unchanged when non-empty with no space, tab, line feed, vertical tab or quote. An
    // empty argument becomes "" so it still counts as one.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote, so x\" becomes
        // "x\\\"". Backslashes before any other character stay as they are.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so they do not escape the closing quote: "a b\" becomes "a
    // b\\".
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring widen(const std::string& text) {
    if (text.empty())
        return {};
    // The first call only measures the wide length; the second converts into a string of that
    // size.
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // Falls back to "error N" when the system has no text. The trailing line end and period are
    // trimmed so the message fits in a sentence.
    std::string message = text ? text : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// A pipe whose child end is inherited and whose parent end is not.
void makePipe(HANDLE& childEnd, HANDLE& parentEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0))
        throw HostError("cannot make a pipe for a child process: " + systemMessage(GetLastError()));
    childEnd = childReads ? read : write;
    parentEnd = childReads ? write : read;
    // Our end is made non-inheritable. A child holding our end of its own input would never see
    // that input end.
    SetHandleInformation(parentEnd, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

// Always throws: Windows has no fork, so throwSheet's copies become error entries there.
ChildProcess ChildProcess::fork(const std::function<int()>&, const Options&) {
    throw HostError("a copy of a running program cannot be made on Windows; start the program again instead");
}

ChildProcess ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 const Options& options) {
    auto state = std::make_unique<State>();
    HANDLE childInput = nullptr, childOutput = nullptr, childError = nullptr;
    makePipe(childInput, state->input, true);
    makePipe(childOutput, state->output, false);
    if (options.collectErrorOutput)
        makePipe(childError, state->error, false);
    else
        childError = GetStdHandle(STD_ERROR_HANDLE);

    std::wstring commandLine = quoteArgument(program.wstring());
    for (const auto& argument : arguments)
        commandLine += L" " + quoteArgument(widen(argument));

    // The child's environment: ours, with the options' variables set on top.
    std::wstring environment;
    // An empty block makes CreateProcessW pass this process's environment. Otherwise the block is
    // rebuilt with the options' variables replacing entries of the same name, each entry ends with
    // NUL, and the block ends with one more NUL.
    if (!options.environment.empty()) {
        wchar_t* own = GetEnvironmentStringsW();
        for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
            std::wstring line = entry;
            bool replaced =
                std::any_of(options.environment.begin(), options.environment.end(),
                            [&](const auto& set) { return line.rfind(widen(set.first) + L"=", 0) == 0; });
            if (!replaced)
                environment += line + L'\0';
        }
        FreeEnvironmentStringsW(own);
        for (const auto& [name, value] : options.environment)
            environment += widen(name) + L"=" + widen(value) + L'\0';
        environment += L'\0';
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childError;
    // Handle inheritance is on so the child receives the three pipe ends named in startup.
    BOOL started = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_UNICODE_ENVIRONMENT, environment.empty() ? nullptr : environment.data(),
                                  options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str(),
                                  &startup, &state->process);
    DWORD failure = started ? 0 : GetLastError();
    // Our copies of the child's ends are closed so the pipes break when the child ends.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (options.collectErrorOutput)
        CloseHandle(childError);
    if (!started) {
        // Cleared so the State's destructor neither terminates nor closes handles of a process
        // that never started.
        state->process = {};
        throw HostError("cannot start " + program.string() + ": " + systemMessage(failure));
    }
    if (state->error != nullptr)
        state->errorReader = std::thread([raw = state.get()] { raw->readErrors(); });
    return ChildProcess(std::move(state));
}

// Writes the line and '\n' until all is written. A failed write closes the input, so later sends
// return false at once.
bool ChildProcess::send(std::string_view line) {
    if (!state_ || state_->input == nullptr)
        return false;
    std::string text(line);
    text += '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        if (!WriteFile(state_->input, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) ||
            n == 0) {
            State::closeHandle(state_->input);
            return false;
        }
        done += n;
    }
    return true;
}

void ChildProcess::closeInput() {
    if (state_)
        State::closeHandle(state_->input);
}

ChildEnd ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (!state_)
        return ChildEnd{ChildEnd::Kind::Exited, -1};
    if (state_->end)
        return *state_->end;
    // Any result other than the process ending (a timeout or a failed wait) terminates the child,
    // which is then recorded as TimedOut.
    DWORD waited = WaitForSingleObject(state_->process.hProcess, static_cast<DWORD>(timeout.count()));
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(state_->process.hProcess, 1);
        WaitForSingleObject(state_->process.hProcess, INFINITE);
        state_->end = ChildEnd{ChildEnd::Kind::TimedOut, 0};
    } else {
        DWORD code = 0;
        GetExitCodeProcess(state_->process.hProcess, &code);
        state_->record(code);
    }
    // Input is closed and the reader joined, so the collected standard error is complete once the
    // end is known.
    State::closeHandle(state_->input);
    if (state_->errorReader.joinable())
        state_->errorReader.join();
    return *state_->end;
}

// Terminated with exit code 1, so the end recorded by wait is an exit with code 1.
void ChildProcess::kill() {
    if (state_ && !state_->end) {
        TerminateProcess(state_->process.hProcess, 1);
        wait(std::chrono::seconds(10));
    }
}

// A child found ended has its end recorded through a zero-timeout wait.
bool ChildProcess::running() {
    if (!state_ || state_->end)
        return false;
    if (WaitForSingleObject(state_->process.hProcess, 0) == WAIT_OBJECT_0) {
        wait(std::chrono::milliseconds(0));
        return false;
    }
    return true;
}

std::string ChildProcess::errorOutput() {
    if (!state_)
        return {};
    // Locked because the reader thread may still be appending.
    std::lock_guard<std::mutex> lock(state_->errorLock);
    return state_->errorText;
}

int64_t ChildProcess::id() const {
    return state_ ? static_cast<int64_t>(state_->process.dwProcessId) : -1;
}

// 32,768 wide characters is the buffer offered; the path is cut to the length GetModuleFileNameW
// reports.
std::filesystem::path currentProgram() {
    std::wstring path(32768, L'\0');
    DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(size);
    return std::filesystem::path(path);
}

#endif  // _WIN32

// Returns a line already pending before reading more. It gives nothing when the output has closed
// with nothing left, or when the deadline passed, in which case timedOut_ is set. Example: a child
// writes "ok" and exits, the read reports the end, "ok\n" is made up, and "ok" is returned.
std::optional<std::string> ChildProcess::receive(std::chrono::milliseconds timeout) {
    timedOut_ = false;
    if (!state_)
        return std::nullopt;
    auto deadline = Clock::now() + timeout;
    while (true) {
        if (auto line = takeLine(state_->pending))
            return line;
        if (!state_->outputOpen())
            return std::nullopt;
        if (!state_->awaitOutput(deadline)) {
            timedOut_ = true;
            return std::nullopt;
        }
        if (!state_->readSome(state_->pending)) {
            if (state_->pending.empty())
                return std::nullopt;
            // After this the output is closed, so the next call returns nothing once this line has
            // been taken.
            state_->pending += '\n';  // a last line without its line end is still a line
        }
    }
}

// Starts from any partial output already read and reads until the output closes. If the deadline
// passes first, it returns what it has with timedOut_ set.
std::string ChildProcess::receiveAll(std::chrono::milliseconds timeout) {
    timedOut_ = false;
    if (!state_)
        return {};
    auto deadline = Clock::now() + timeout;
    std::string text = std::exchange(state_->pending, {});
    while (state_->outputOpen()) {
        if (!state_->awaitOutput(deadline)) {
            timedOut_ = true;
            break;
        }
        state_->readSome(text);
    }
    return text;
}

// Moves leave the source with a null state_, which every method checks before use.
ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

}  // namespace simhost
