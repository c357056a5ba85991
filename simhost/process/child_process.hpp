#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

// How a child process ended.
struct ChildEnd {
    enum class Kind {
        Exited,     // it returned or called exit: `code` is its exit code
        Signalled,  // a signal (POSIX) or an unhandled exception (Windows) ended it: `code` is its number
        TimedOut,   // it ran past its time and was killed
    };
    Kind kind = Kind::Exited;
    int64_t code = 0;

    bool succeeded() const { return kind == Kind::Exited && code == 0; }
    // A sentence part such as "exited with code 3", "crashed with signal 11 (segmentation fault)" or
    // "did not finish within 10 s and was killed".
    std::string describe() const;
};

// A child process whose standard input and output are pipes to this one, and whose standard error is
// collected (the last 64 KiB of it) so that a crash report or a sanitizer's report can be shown.
//
// The plug-in keeps its suite pointers and globals per process, so a host that must survive a plug-in's
// crash, or that serves several plug-in instances at once, puts each instance in a child of its own: the
// validator runs each case in one, the playground each browser session. Both talk to the child in lines.
//
// Not thread-safe: one thread talks to one child. Destroying a child that still runs kills and reaps it.
class ChildProcess {
  public:
    struct Options {
        // Standard error of the child: collected for errorOutput(), or passed through to ours.
        bool collectErrorOutput = true;
        // Variables set in the child's environment on top of this process's own.
        std::vector<std::pair<std::string, std::string>> environment;
        // The child's working folder (empty: ours). Only for start(): relative paths in its arguments are
        // then read from there.
        std::filesystem::path workingDirectory;
    };

    // Starts the program with the arguments. Throws HostError with a sentence when it cannot be started.
    static ChildProcess start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              const Options& options);
    static ChildProcess start(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        return start(program, arguments, Options{});
    }

    // Whether fork() is available: a copy of this process that runs a function (not on Windows, where a
    // child is always a fresh start of a program).
    static constexpr bool canFork() {
#ifdef _WIN32
        return false;
#else
        return true;
#endif
    }
    // Runs `body` in a copy of this process, its standard input and output being the pipes; the child ends
    // with body's result as exit code, skipping this process's exit handlers. Throws HostError when the
    // system cannot make the copy. POSIX only (see canFork).
    static ChildProcess fork(const std::function<int()>& body, const Options& options);
    static ChildProcess fork(const std::function<int()>& body) {
        return fork(body, Options{});
    }

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ~ChildProcess();

    // Writes the line and a line end to the child's input; false when the child no longer reads it.
    bool send(std::string_view line);
    // Closes the child's input, which a child reading lines sees as the end of its work.
    void closeInput();
    // The next line the child wrote (without its line end), waiting at most `timeout`. Nothing when the
    // child closed its output or the time ran out; timedOut() tells which.
    std::optional<std::string> receive(std::chrono::milliseconds timeout);
    bool timedOut() const {
        return timedOut_;
    }
    // Everything the child writes until it closes its output, waiting at most `timeout` in all.
    std::string receiveAll(std::chrono::milliseconds timeout);

    // Waits at most `timeout` for the child to end; kills it when the time runs out. Once it has ended,
    // later calls give the same answer at once.
    ChildEnd wait(std::chrono::milliseconds timeout);
    // Ends the child at once (a child that already ended is left alone).
    void kill();
    bool running();

    // What the child wrote on standard error so far (the last 64 KiB).
    std::string errorOutput();

    int64_t id() const;

  private:
    struct State;
    explicit ChildProcess(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    bool timedOut_ = false;
};

// The program this process runs, for starting it again in another mode.
std::filesystem::path currentProgram();

}  // namespace simhost
