#pragma once

// The playground's web server: the page, and an API through which a browser operates the plug-in's
// settings dialog. Each browser session is a worker process of its own (the program started again in
// session mode, see session_worker.hpp), because a process holds one plug-in instance; the server only
// routes requests to workers, and a worker that crashes or hangs takes only its own session down.
//
// API (JSON in and out; every failure is {"error": sentence} with a 4xx or 5xx status):
//   POST   /api/sessions                  a new session: 201 with its state; 503 when the server is busy
//   GET    /api/sessions/ID               the state: dialog, document picture, actions so far, phase
//   POST   /api/sessions/ID/actions       one user action, such as {"kind": "type", "item": 10, "text":
//                                         "250"}; 200 with the new state, 409 with the state and the
//                                         refusal when the user cannot do it (a hidden item, say)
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

namespace simhost::playground {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::filesystem::path plugin;
    // The program started for each session and its first arguments; the session's own ("--plugin FILE
    // --seed N") follow. By default this very program in its session mode.
    std::filesystem::path workerProgram;
    std::vector<std::string> workerArguments;
    // Passed on to every worker after its own, such as "--document FILE.svg".
    std::vector<std::string> sessionArguments;
    std::size_t maxSessions = 4;
    std::chrono::milliseconds idleLimit = std::chrono::minutes(30);
    // How long a worker may take over one action before it counts as hung.
    std::chrono::milliseconds replyLimit = std::chrono::seconds(20);
    // Every session starts with this seed (otherwise each draws one).
    std::optional<uint64_t> seed;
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

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace simhost::playground
