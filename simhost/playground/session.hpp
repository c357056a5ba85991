#pragma once

// One browser session of the playground, as the server holds it: the worker process that runs the plug-in
// for it, the last state it reported, the actions performed so far and, after OK, the result.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/host_error.hpp"
#include "process/child_process.hpp"

namespace simhost::playground {

// A folder of the session's own, made for a document the person brought; it goes with the session, so
// that nothing they sent is kept after it ends.
class UploadFolder {
  public:
    // Makes a new folder only this user can enter. Throws HostError with a sentence when it cannot.
    UploadFolder();
    ~UploadFolder();
    UploadFolder(const UploadFolder&) = delete;
    UploadFolder& operator=(const UploadFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes the file into the folder under `name` (a bare file name). Throws HostError when it cannot.
    void write(const std::string& name, const std::string& bytes) const;

    // Where the folders are made: the system's folder for temporary files.
    static std::filesystem::path base();
    // The beginning of the names of the folders a server process makes.
    static std::string prefixOf(long pid);
    // Removes the folders in `base` that servers of this user left behind when they died without ending
    // their sessions: only folders named as this class names them, owned by this user, whose server
    // process no longer runs. Returns how many went.
    static std::size_t removeLeftBehind(const std::filesystem::path& base);

  private:
    std::filesystem::path path_;
};

// The clock the session's idle and abandon limits count by: the steady clock, or one a test moves on.
using SessionClock = std::function<std::chrono::steady_clock::time_point()>;

// How a session's worker is started.
struct SessionStart {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::chrono::milliseconds replyLimit{20000};
    // The document options a replay of the session needs, as the person would type them ("--document"
    // "F.svg" ...); shown in the state.
    std::vector<std::string> replayArguments;
    // A document the person brought: the worker runs in this folder and reads it from there.
    std::unique_ptr<UploadFolder> upload;
    SessionClock now = std::chrono::steady_clock::now;
};

// The worker answered, but could not open the dialog: the document could not be read, or the plug-in
// could not start. Its sentence is the worker's own.
struct SessionRefused : HostError {
    using HostError::HostError;
};

class Session {
  public:
    // What a request gets back: an HTTP status and the session's state (with "error" when it failed).
    struct Reply {
        int status = 200;
        nlohmann::json body;
    };

    // Starts the worker and waits for its dialog to open. Throws HostError with a sentence when the worker
    // cannot be started or its dialog does not open (SessionRefused when the worker said why).
    Session(std::string id, SessionStart start);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& id() const { return id_; }
    // The state, as a look at it: the session is in use.
    Reply state();
    // The state for the answer that made the session, which nobody has taken up yet.
    nlohmann::json opened();
    // Performs one action, given as its script line (see session_protocol.hpp); `action` is the page's
    // JSON of it, checked against the dialog's items first.
    Reply perform(const nlohmann::json& action);
    // The state with "sheet": `count` throws taken in copies of the session, none of them performed (see
    // throw_sheet.hpp); the page takes one with the action "throw".
    Reply sheet(int count);
    // Ends the session: an open dialog is cancelled, the plug-in shut down and the worker reaped (killed
    // when it does not end in time). `why` is what later requests are told.
    void end(const std::string& why);

    // The worker still runs (the dialog is open).
    bool live();
    // The last action, look at the state or download: what the idle limit counts from.
    std::chrono::steady_clock::time_point lastUse();
    // The last request of any kind, the page's "still here" included.
    std::chrono::steady_clock::time_point lastSeen();
    // Asked about at least once after it was made: someone holds it.
    bool claimed();
    // The page's "still here": the phase and message, without the document.
    nlohmann::json stillHere();
    // A worker that ended by itself between actions (it crashed) makes the session broken at once, so
    // that it does not hold a place among the sessions until someone acts on it. Leaves a session whose
    // action is under way alone.
    void checkWorker();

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
    // Sends a line and reads the worker's answer; nothing (with the session broken) when there is none.
    std::optional<nlohmann::json> exchange(const std::string& line, std::chrono::milliseconds limit);
    void reap();
    void seen(bool used);

    std::string id_;
    std::chrono::milliseconds replyLimit_;
    SessionClock now_;
    std::vector<std::string> replayArguments_;
    std::unique_ptr<UploadFolder> upload_;
    std::mutex mutex_;
    std::optional<ChildProcess> worker_;
    // Read without the lock, which an action holds for as long as the worker takes.
    std::atomic<bool> live_{true};
    std::atomic<std::chrono::steady_clock::time_point> lastUse_;
    std::atomic<std::chrono::steady_clock::time_point> lastSeen_;
    std::atomic<bool> claimed_{false};
    std::string phase_ = "open";
    std::string message_;
    std::string seed_;
    nlohmann::json dialog_;
    nlohmann::json document_;
    nlohmann::json notices_ = nlohmann::json::array();
    std::vector<std::string> actions_;
    std::optional<File> svg_, png_, report_;
};

}  // namespace simhost::playground
