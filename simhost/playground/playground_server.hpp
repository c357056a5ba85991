#pragma once

// The playground's web server: the page, and an API through which a browser operates the plug-in's
// settings dialog. Each browser session is a worker process of its own (the program started again in
// session mode, see session_worker.hpp), because a process holds one plug-in instance; the server only
// routes requests to workers, and a worker that crashes or hangs takes only its own session down.
//
// API (JSON in and out; every failure is {"error": sentence} with a 4xx or 5xx status):
//   POST   /api/sessions                  a new session: 201 with its state; 503 when the server is busy.
//                                         With "X-Wait-In-Line: yes" a busy server puts the page in line
//                                         instead: 202 {"queued", "ticket", "position", "retryAfter",
//                                         "message"}; asked again with "X-Line-Ticket: T" after retryAfter
//                                         seconds, it answers with the place now (202) or, once the page
//                                         is first and a place is free, the session (201)
//   DELETE /api/line/T                    gives the place in line up
//                                         With an SVG body (Content-Type: image/svg+xml, the file's name
//                                         in X-File-Name, URL-encoded) the session runs on that document;
//                                         422 with the reader's sentence when it cannot be used
//   GET    /api/sessions/ID               the state: dialog, document picture, actions so far, phase
//   POST   /api/sessions/ID/actions       one user action, such as {"kind": "type", "item": 10, "text":
//                                         "250"}; 200 with the new state, 409 with the state and the
//                                         refusal when the user cannot do it (a hidden item, say)
//   POST   /api/sessions/ID/document      the session goes on with an SVG of the person's own (as above):
//                                         201 with the new session's state, which takes the old one's
//                                         place; 422 with the reader's sentence, the old session unharmed
//   POST   /api/sessions/ID/alive         the page is still open: {"phase", "message"}; a session that
//                                         no request has named for a while is taken to be abandoned
//   POST   /api/sessions/ID/sheet         a sheet of throws from the current settings, {"count": N} with N
//                                         from 1 to 24 (12 without a body): each throw's seed and picture
//   DELETE /api/sessions/ID               ends the session (its dialog is cancelled)
//   GET    /api/sessions/ID/result.svg    after OK: the design as SVG, PNG or the JSON report
//          (also result.png, result.json)

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session.hpp"

namespace simhost::playground {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::filesystem::path plugin;
    // The program started for each session and its first arguments; the session's own ("--plugin FILE
    // --seed N") follow. By default this very program in its session mode.
    std::filesystem::path workerProgram;
    std::vector<std::string> workerArguments;
    // Passed on to every worker after its own, such as "--document /home/me/F.svg".
    std::vector<std::string> sessionArguments;
    // The same as the person typed them, for the command that replays a session ("--document F.svg").
    std::vector<std::string> replayArguments;
    std::size_t maxSessions = 4;
    // A page waiting for a place asks again with its ticket after `lineRetry`. A ticket nobody asked with
    // for `lineLimit` is given up (a background tab's timers may run only once a minute).
    std::chrono::milliseconds lineRetry = std::chrono::seconds(2);
    std::chrono::milliseconds lineLimit = std::chrono::seconds(90);
    // A session without actions for this long ends (its dialog cancelled).
    std::chrono::milliseconds idleLimit = std::chrono::minutes(30);
    // A session no request has named for this long was abandoned (its page closed without saying so;
    // an open page says it is still there every 20 s, or about once a minute in a background tab).
    std::chrono::milliseconds abandonLimit = std::chrono::minutes(3);
    // A session nobody asked about after it was made (its maker gave up waiting) ends after this long.
    std::chrono::milliseconds unclaimedLimit = std::chrono::seconds(30);
    // Connections served at once; more wait for a free one. A connection that sends nothing for
    // `readLimit` is closed.
    std::size_t connections = 64;
    std::chrono::milliseconds readLimit = std::chrono::seconds(5);
    // How long a worker may take over one action before it counts as hung.
    std::chrono::milliseconds replyLimit = std::chrono::seconds(20);
    // Every session starts with this seed (otherwise each draws one).
    std::optional<uint64_t> seed;
    // What the idle, abandon and unclaimed limits count by; tests move their own clock past a limit
    // instead of waiting it out.
    SessionClock now = std::chrono::steady_clock::now;
};

class PlaygroundServer {
  public:
    explicit PlaygroundServer(ServerOptions options);
    ~PlaygroundServer();
    PlaygroundServer(const PlaygroundServer&) = delete;
    PlaygroundServer& operator=(const PlaygroundServer&) = delete;

    // Binds the address; returns the port. Throws HostError with a sentence when it cannot.
    int bind();
    // Serves until stop(); then ends every session (their dialogs cancelled, the plug-ins shut down, the
    // workers reaped).
    void serve();
    // From any thread: makes serve() return.
    void stop();
    // serve() has begun to answer requests.
    bool serving() const;

    // Sessions whose worker still runs.
    std::size_t liveSessions() const;
    // Looks for sessions and places in line past their limits now, and returns when that round is done,
    // instead of at the reaper's next round (after a test moved its clock on).
    void checkLimits();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace simhost::playground
