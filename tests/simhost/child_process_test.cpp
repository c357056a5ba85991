/*
 * Exercises ChildProcess, which runs a function in a forked child or starts a program, exchanges
 * lines with it over its standard input and output, and collects its error output. The usual order
 * is send and receive, then closeInput, then wait; receive and wait each take a time limit. A
 * receive that runs out of time marks the child as timed out, and the following wait ends it and
 * reports TimedOut. The ChildEnd that wait returns gives the kind of end (Exited, Signalled or
 * TimedOut) with its code and a describe text, and a later wait returns the same kind.
 */
#include "process/child_process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "core/host_error.hpp"

namespace {

using namespace std::chrono_literals;
using simhost::ChildEnd;
using simhost::ChildProcess;

TEST(ChildProcess, ForkedChildAnswersLineByLineAndEndsWithItsCode) {
    auto child = ChildProcess::fork([] {
        std::string line;
        while (std::getline(std::cin, line))
            std::cout << "echo " << line << std::endl;
        // The function's return value becomes the child's exit code.
        return 3;
    });
    ASSERT_TRUE(child.send("one"));
    EXPECT_EQ(child.receive(5s), "echo one");
    ASSERT_TRUE(child.send("two"));
    EXPECT_EQ(child.receive(5s), "echo two");
    // Closing input ends the child's getline loop, so the following receive returns nullopt once
    // its output ends.
    child.closeInput();
    EXPECT_EQ(child.receive(5s), std::nullopt);
    EXPECT_FALSE(child.timedOut());
    ChildEnd end = child.wait(5s);
    EXPECT_EQ(end.kind, ChildEnd::Kind::Exited);
    EXPECT_EQ(end.code, 3);
    EXPECT_EQ(end.describe(), "exited with code 3");
}

TEST(ChildProcess, CrashIsReportedWithItsSignalAndWhatItSaid) {
    auto child = ChildProcess::fork([]() -> int {
        std::fputs("about to fail\n", stderr);
        // abort rather than a bad read: a sanitizer build turns SIGSEGV into its own report and exit code.
        std::abort();
    });
    ChildEnd end = child.wait(5s);
    EXPECT_EQ(end.kind, ChildEnd::Kind::Signalled);
    // For a signal, code holds the signal number. describe writes SIGABRT as "signal 6" on this
    // platform.
    EXPECT_EQ(end.code, SIGABRT);
    EXPECT_NE(end.describe().find("signal 6"), std::string::npos) << end.describe();
    EXPECT_NE(child.errorOutput().find("about to fail"), std::string::npos);
}

TEST(ChildProcess, HangIsKilledWhenItsTimeRunsOut) {
    auto child = ChildProcess::fork([] {
        std::this_thread::sleep_for(60s);
        return 0;
    });
    // No output arrives within 50ms, so receive gives nullopt and marks the child as timed out.
    EXPECT_EQ(child.receive(50ms), std::nullopt);
    EXPECT_TRUE(child.timedOut());
    ChildEnd end = child.wait(100ms);
    EXPECT_EQ(end.kind, ChildEnd::Kind::TimedOut);
    EXPECT_FALSE(child.running());
    // The end found by the first wait is kept, so a second wait returns TimedOut at once.
    EXPECT_EQ(child.wait(0ms).kind, ChildEnd::Kind::TimedOut);  // the answer is kept
}

TEST(ChildProcess, MuchErrorOutputNeverBlocksTheChildAndItsTailIsKept) {
    auto child = ChildProcess::fork([] {
        std::string line(1023, 'x');
        // 1024 lines of 1023 characters plus a newline make 1 MiB of error output, far more than a
        // pipe holds. Unless the parent drains it while the child writes, the child would block
        // before printing "done".
        for (int i = 0; i < 1024; ++i)
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fputs("the end\n", stderr);
        std::cout << "done" << std::endl;
        return 0;
    });
    EXPECT_EQ(child.receive(10s), "done");
    EXPECT_TRUE(child.wait(10s).succeeded());
    std::string errors = child.errorOutput();
    EXPECT_LE(errors.size(), 64u * 1024u);
    // At most 64 KiB of error output is kept, and it is the tail: the last 8 bytes are "the
    // end\n".
    EXPECT_EQ(errors.substr(errors.size() - 8), "the end\n");
}

TEST(ChildProcess, StartsAProgramWithArgumentsAndEnvironment) {
    ChildProcess::Options options;
    options.environment = {{"CHILD_PROCESS_TEST", "from the parent"}};
    auto child = ChildProcess::start("/bin/sh",
                                     {"-c", "printf '%s\\n' \"$1\" \"$CHILD_PROCESS_TEST\"; printf 'last'; exit 4",
                                      "sh", "an argument with spaces"},
                                     options);
    EXPECT_EQ(child.receive(5s), "an argument with spaces");
    // receiveAll returns all remaining output, including the final "last", which has no newline.
    EXPECT_EQ(child.receiveAll(5s), "from the parent\nlast");
    EXPECT_EQ(child.wait(5s).code, 4);
}

TEST(ChildProcess, AProgramThatCannotStartIsASentence) {
    try {
        ChildProcess::start("/nonexistent/program", {});
        FAIL() << "started a missing program";
    } catch (const simhost::HostError& error) {
        // The message joins the program path with the system's error text for the failed start.
        EXPECT_EQ(std::string(error.what()), "cannot start /nonexistent/program: No such file or directory");
    }
}

TEST(ChildProcess, SendingToAChildThatEndedFailsQuietly) {
    auto child = ChildProcess::fork([] { return 0; });
    child.wait(5s);
    std::string big(1 << 20, 'y');  // more than a pipe holds, so the write must meet the closed end
    // The child has already ended, so this write meets the closed pipe. send returns false and the
    // test process keeps running.
    EXPECT_FALSE(child.send(big));
    EXPECT_FALSE(child.send("more"));
}

}  // namespace
