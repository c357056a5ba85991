// How sessions begin and end: the limit on sessions at once, expiry when left alone, a worker that
// crashes, hangs or never opens its dialog, and the server's stop.
#include "playground_fixture.hpp"

#include <unistd.h>

#include <atomic>

#include <filesystem>
#include <fstream>

namespace playground_tests {
namespace {

using namespace std::chrono_literals;

// A worker that opens a dialog of one item (the Tumble button) and then does `then` when it reads an action.
std::string fakeWorker(const std::string& then) {
    return R"(printf '%s\n' '{"phase":"open","dialog":{"items":[{"id":81,"kind":"button"}]},"document":{},"seed":"1"}'; )"
           "read line; " +
           then;
}

class SessionLifetimeTest : public PlaygroundTest {};

TEST_F(SessionLifetimeTest, MoreSessionsThanTheLimitGetABusyAnswerUntilOneEnds) {
    auto options = realWorkers();
    options.maxSessions = 2;
    start(options);
    std::string first = newSession();
    newSession();
    Answer busy = post("/api/sessions", "");
    EXPECT_EQ(busy.status, 503);
    EXPECT_NE(said(busy, "error").find("busy"), std::string::npos) << busy.text;

    EXPECT_EQ(remove("/api/sessions/" + first).status, 204);
    EXPECT_EQ(get("/api/sessions/" + first).status, 404);
    EXPECT_EQ(post("/api/sessions", "").status, 201);
    EXPECT_EQ(server_->liveSessions(), 2u);
}

TEST_F(SessionLifetimeTest, ASessionLeftAloneEndsWithCancelAndSaysWhy) {
    auto options = realWorkers();
    useMovableClock(options);
    start(options);
    std::string session = newSession();
    // Its page says it is still there more often than the abandon limit, but nobody uses it; each step is
    // shorter than that limit, so only the idle limit can end it.
    const auto step = options.abandonLimit / 2;
    auto stillHere = [&] {
        Answer alive = post("/api/sessions/" + session + "/alive", "{}");
        EXPECT_EQ(alive.status, 200) << alive.text;
    };
    stillHere();
    for (auto waited = step; waited < options.idleLimit; waited += step) {
        advance(step);
        stillHere();
    }
    EXPECT_EQ(said(get("/api/sessions/" + session), "phase"), "open")
        << "a look is a use: the idle time begins again";
    for (auto waited = step; waited <= options.idleLimit; waited += step) {
        advance(step);
        stillHere();
    }
    advance(step);  // past the idle limit, still within the abandon limit of the last "still here"
    waitUntil(
        "the session left alone to end", [&] { return server_->liveSessions() == 0; },
        [&] { return std::to_string(server_->liveSessions()) + " live sessions"; });
    Answer ended = get("/api/sessions/" + session);
    EXPECT_EQ(said(ended, "phase"), "ended") << ended.text;
    EXPECT_NE(said(ended, "message").find("without use"), std::string::npos) << ended.text;
    EXPECT_EQ(act(session, {{"kind", "press"}, {"item", 81}}).status, 409);
}

TEST_F(SessionLifetimeTest, AWorkerThatCrashesTakesOnlyItsSessionDownAndTheActionIsNamed) {
    start(scriptedWorkers(fakeWorker("kill -SEGV $$")));
    std::string session = newSession();
    Answer crashed = act(session, {{"kind", "press"}, {"item", 81}});
    EXPECT_EQ(crashed.status, 502);
    EXPECT_EQ(crashed.body["phase"], "broken");
    std::string message = said(crashed, "error");
    EXPECT_NE(message.find("crashed with signal 11"), std::string::npos) << message;
    EXPECT_NE(message.find("\"press 81\""), std::string::npos) << message;
    EXPECT_NE(message.find("Start again"), std::string::npos) << message;

    EXPECT_EQ(get("/api/sessions/" + session).status, 410);
    EXPECT_EQ(server_->liveSessions(), 0u);
    EXPECT_EQ(post("/api/sessions", "").status, 201) << "the server goes on";
}

TEST_F(SessionLifetimeTest, AWorkerThatCrashesWhileItsDialogWaitsFreesItsPlaceWithoutAnAction) {
    auto options =
        scriptedWorkers(R"(printf '%s\n' '{"phase":"open","dialog":{"items":[]},"document":{},"seed":"1"}'; )"
                        "sleep 0.2; kill -SEGV $$");
    options.maxSessions = 1;
    start(options);
    std::string session = newSession();
    // The crash takes real time: its worker sleeps first.
    waitUntil(
        "the crashed worker's session to end", [&] { return server_->liveSessions() == 0; },
        [&] { return std::to_string(server_->liveSessions()) + " live sessions"; });
    Answer broken = get("/api/sessions/" + session);
    EXPECT_EQ(broken.status, 410);
    EXPECT_NE(said(broken, "message").find("crashed with signal 11"), std::string::npos) << broken.text;
    EXPECT_EQ(post("/api/sessions", "").status, 201) << "its place is free";
}

TEST_F(SessionLifetimeTest, ASessionNobodyTookUpOrWhosePageWentAwayEndsAndFreesItsPlace) {
    auto options = scriptedWorkers(fakeWorker(""));
    useMovableClock(options);
    options.maxSessions = 3;
    start(options);
    newSession();  // its maker gave up waiting and never asks about it
    std::string quiet = newSession();
    std::string kept = newSession();
    EXPECT_EQ(post("/api/sessions", "").status, 503);
    EXPECT_EQ(get("/api/sessions/" + quiet).status, 200);
    auto live = [&] { return std::to_string(server_->liveSessions()) + " live sessions"; };
    // The page of `kept` says it is still there after each step; the page of `quiet` was closed without a
    // word. Each step is shorter than the abandon limit, two are longer.
    const auto step = options.abandonLimit * 2 / 3;
    ASSERT_GT(step, options.unclaimedLimit);
    auto stillHere = [&] {
        Answer alive = post("/api/sessions/" + kept + "/alive", "{}");
        EXPECT_EQ(alive.status, 200) << alive.text;
        EXPECT_EQ(said(alive, "phase"), "open") << alive.text;
    };
    stillHere();  // taken up by its page
    advance(step);
    stillHere();
    waitUntil(
        "the session nobody took up to end first", [&] { return server_->liveSessions() == 2; }, live);
    advance(step);
    stillHere();
    waitUntil(
        "the session whose page went away to end", [&] { return server_->liveSessions() == 1; }, live);
    Answer gone = get("/api/sessions/" + quiet);
    EXPECT_EQ(said(gone, "phase"), "ended") << gone.text;
    EXPECT_NE(said(gone, "message").find("page was closed"), std::string::npos) << gone.text;
    EXPECT_EQ(post("/api/sessions", "").status, 201);
    EXPECT_EQ(said(get("/api/sessions/" + kept), "phase"), "open") << "the page that stayed keeps its session";
}

TEST_F(SessionLifetimeTest, ClientsSendingTheirRequestsSlowlyDoNotHoldUpOthers) {
    auto options = scriptedWorkers(fakeWorker(""));
    options.readLimit = 1s;  // so that the server stops soon after them
    start(options);
    // More slow connections than the library's own pool has threads, each sending its headers a byte at a
    // time and never finishing them while the test runs.
    std::vector<int> slow;
    for (int i = 0; i < 12; ++i)
        if (int fd = connectTo(port_); fd >= 0)
            slow.push_back(fd);
    ASSERT_EQ(slow.size(), 12u);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string start = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (std::size_t sent = 0; !done; ++sent) {
            for (int fd : slow)
                [[maybe_unused]] auto n = ::send(fd, sent < start.size() ? &start[sent] : "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(300ms);
    // Held up behind the slow ones, the requests would never be answered; a busy machine answers late.
    client_->set_read_timeout(30s);
    EXPECT_EQ(get("/").status, 200);
    EXPECT_EQ(post("/api/sessions", "").status, 201);
    done = true;
    trickle.join();
    for (int fd : slow)
        ::close(fd);
}

TEST_F(SessionLifetimeTest, AWorkerThatHangsIsEndedAfterTheReplyLimit) {
    auto options = scriptedWorkers(fakeWorker("sleep 60"));
    options.replyLimit = 500ms;
    start(options);
    std::string session = newSession();
    auto began = std::chrono::steady_clock::now();
    Answer hung = act(session, {{"kind", "press"}, {"item", 81}});
    EXPECT_LT(std::chrono::steady_clock::now() - began, 45s) << "ended by the limit, not by the worker's 60 s";
    EXPECT_EQ(hung.status, 502);
    std::string message = said(hung, "error");
    EXPECT_NE(message.find("stopped answering"), std::string::npos) << message;
    EXPECT_NE(message.find("\"press 81\""), std::string::npos) << message;
    EXPECT_EQ(server_->liveSessions(), 0u);
}

TEST_F(SessionLifetimeTest, AWorkerWhoseDialogDoesNotOpenIsASessionThatCouldNotStart) {
    start(scriptedWorkers("echo 'no plug-in here' >&2; exit 3"));
    Answer refused = post("/api/sessions", "");
    EXPECT_EQ(refused.status, 500);
    std::string message = said(refused, "error");
    EXPECT_NE(message.find("could not start"), std::string::npos) << message;
    EXPECT_NE(message.find("exited with code 3"), std::string::npos) << message;
    EXPECT_NE(message.find("no plug-in here"), std::string::npos) << message;
    EXPECT_EQ(server_->liveSessions(), 0u);
}

TEST_F(SessionLifetimeTest, SessionsRunOnTheDocumentTheServerWasGiven) {
    auto file =
        std::filesystem::temp_directory_path() / ("playground-document-" + std::to_string(::getpid()) + ".svg");
    {
        std::ofstream out(file);
        out << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><defs>)svg"
               R"svg(<pattern id="p1" width="10" height="10" patternUnits="userSpaceOnUse">)svg"
               R"svg(<rect width="10" height="10" fill="#123456"/></pattern></defs>)svg"
               R"svg(<rect id="r" width="50" height="50" fill="url(#p1)"/></svg>)svg";
    }
    auto options = realWorkers();
    options.sessionArguments = {"--document", file.string()};
    start(options);
    Answer created = post("/api/sessions", "");
    ASSERT_EQ(created.status, 201) << created.text;
    EXPECT_NE(created.body["document"]["svg"].get<std::string>().find("#123456"), std::string::npos)
        << "the file's pattern is in the picture";
    EXPECT_EQ(item(created, 8)["max"], 0.0) << "one pattern: the last pattern index is 0";
    std::filesystem::remove(file);
}

TEST_F(SessionLifetimeTest, ADocumentThatCannotBeReadIsASessionThatCouldNotStart) {
    auto options = realWorkers();
    options.sessionArguments = {"--document", "/nonexistent/playground.svg"};
    start(options);
    Answer refused = post("/api/sessions", "");
    EXPECT_EQ(refused.status, 500);
    std::string message = said(refused, "error");
    EXPECT_NE(message.find("could not start"), std::string::npos) << message;
    EXPECT_NE(message.find("/nonexistent/playground.svg"), std::string::npos) << message;
}

TEST_F(SessionLifetimeTest, StoppingTheServerCancelsEveryDialogAndReapsTheWorkers) {
    start(realWorkers());
    newSession();
    newSession();
    EXPECT_EQ(server_->liveSessions(), 2u);
    auto began = std::chrono::steady_clock::now();
    stop();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 45s)
        << "each worker is killed when it does not end in time";
    EXPECT_EQ(server_->liveSessions(), 0u);
}

}  // namespace
}  // namespace playground_tests
