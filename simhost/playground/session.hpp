#pragma once

// One browser session of the playground, as the server holds it: the worker process that runs the plug-in
// for it, the last state it reported, the actions performed so far and, after OK, the result.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "process/child_process.hpp"

namespace simhost::playground {

class Session {
  public:
    // What a request gets back: an HTTP status and the session's state (with "error" when it failed).
    struct Reply {
        int status = 200;
        nlohmann::json body;
    };

    // Starts the worker and waits for its dialog to open. Throws HostError with a sentence when the worker
    // cannot be started or its dialog does not open.
    Session(std::string id, const std::filesystem::path& program, const std::vector<std::string>& arguments,
            std::chrono::milliseconds replyLimit);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& id() const { return id_; }
    Reply state();
    // Performs one action, given as its script line (see session_protocol.hpp); `action` is the page's
    // JSON of it, checked against the dialog's items first.
    Reply perform(const nlohmann::json& action);
    // Ends the session: an open dialog is cancelled, the plug-in shut down and the worker reaped (killed
    // when it does not end in time). `why` is what later requests are told.
    void end(const std::string& why);

    // The worker still runs (the dialog is open).
    bool live();
    std::chrono::steady_clock::time_point lastUse();

    // After OK: "svg", "png" or "json"; nothing before OK or for another name.
    struct File {
        std::string contentType;
        std::string bytes;
    };
    std::optional<File> result(const std::string& which);

  private:
    nlohmann::json stateLocked() const;
    void absorb(const nlohmann::json& message);
    Reply broken(const std::string& line);
    void reap();

    std::string id_;
    std::chrono::milliseconds replyLimit_;
    std::mutex mutex_;
    std::optional<ChildProcess> worker_;
    // Read without the lock, which an action holds for as long as the worker takes.
    std::atomic<bool> live_{true};
    std::atomic<std::chrono::steady_clock::time_point> lastUse_;
    std::string phase_ = "open";
    std::string message_;
    std::string seed_;
    nlohmann::json dialog_;
    nlohmann::json document_;
    std::vector<std::string> actions_;
    std::optional<File> svg_, png_, report_;
};

}  // namespace simhost::playground
