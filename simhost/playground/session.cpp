/*
 * Runs one browser session on a worker process. The constructor starts the worker and waits for
 * its first line. Each later request (perform, sheet) sends one script line and reads one JSON
 * line back, which absorb folds into the cached phase, dialog, document and results. mutex_ guards
 * the worker and the cached state, while live_, lastUse_, lastSeen_ and claimed_ are atomics the
 * server's limit checks can read while an action holds the lock. A worker that times out or dies
 * turns the phase to "broken" through broken() or checkWorker(), and reap() closes its input,
 * waits for it and drops the upload folder, which UploadFolder keeps private to the session.
 */
#include "session.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "session_protocol.hpp"

namespace simhost::playground {

namespace {

// How long a worker gets to end after its input is closed or it is killed, and how long end()
// waits for its last line.
constexpr auto kEndingTime = std::chrono::seconds(5);

// Appended to every message that makes a session broken, so the page can tell the person what to
// do next.
const char* kFreshStart = "The server goes on: press \"Start again\" for a fresh session.";

// The last line of what a worker wrote on standard error: a crash or sanitizer report usually says what
// happened there, or near it.
std::string lastErrorLine(const std::string& output) {
    // Trailing blanks are skipped first, so output ending in a newline still yields its last text
    // line; empty or all-blank output yields an empty string.
    std::size_t end = output.find_last_not_of(" \r\n\t");
    if (end == std::string::npos)
        return {};
    // With no newline before `end`, the line runs from the start. E.g. "a\nboom\n": end is 5 (the
    // 'm'), begin is 1, so the line is substr(2, 4), which is "boom".
    std::size_t begin = output.rfind('\n', end);
    std::string line = output.substr(begin == std::string::npos ? 0 : begin + 1,
                                     end + 1 - (begin == std::string::npos ? 0 : begin + 1));
    // A line over 300 characters keeps its first 300, followed by "...".
    return line.size() > 300 ? line.substr(0, 300) + "..." : line;
}

}  // namespace

std::filesystem::path UploadFolder::base() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // Falls back to /tmp when the system's temporary folder cannot be determined.
    return error ? std::filesystem::path("/tmp") : base;
}

std::string UploadFolder::prefixOf(long pid) {
    return "tesselwright-upload-" + std::to_string(pid) + "-";
}

UploadFolder::UploadFolder() {
    const std::filesystem::path base = UploadFolder::base();
    // The server's process number in the name says whose it is, should the server die before it can
    // remove it (see removeLeftBehind).
    std::string pattern = (base / (prefixOf(static_cast<long>(::getpid())) + "XXXXXX")).string();
    // mkdtemp makes it readable by this user only.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw HostError("The session could not start: no folder could be made for the document in " +
                        base.string() + " (" + std::strerror(errno) + ").");
    // mkdtemp replaced the six X's in place, so pattern now holds the name of the folder it made.
    path_ = pattern;
}

UploadFolder::~UploadFolder() {
    // Errors are swallowed because a destructor must not throw; a folder that cannot be removed
    // stays where it is.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::size_t UploadFolder::removeLeftBehind(const std::filesystem::path& base) {
    std::size_t removed = 0;
    std::error_code error;
    // An unreadable base ends the loop at once with `error` set, and 0 is returned.
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        // tesselwright-upload-PID-XXXXXX, as made above, and nothing else.
        const std::string name = entry.path().filename().string();
        const std::string prefix = "tesselwright-upload-";
        if (!name.starts_with(prefix))
            continue;
        const char* digits = name.data() + prefix.size();
        long pid = 0;
        // The digits after the prefix are read as the server's process number; from_chars stops at
        // the first non-digit.
        auto [end, bad] = std::from_chars(digits, name.data() + name.size(), pid);
        // The name must be the 20-character prefix, a positive number, '-' and six more
        // characters, so it is 7 longer than prefix plus digits. E.g. for process 42, end points
        // at 22 and the name must be 29 long.
        if (bad != std::errc() || end == digits || pid <= 0 || *end != '-' ||
            name.size() != static_cast<std::size_t>(end - name.data()) + 7)
            continue;
        // Another user's folder, a link or a file is not ours to remove, whatever its name.
        struct stat status {};
        // lstat does not follow links, so a symbolic link never counts as a directory here,
        // whatever it points to.
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
            continue;
        // Held while its server lives. A process of another user (EPERM) or a number taken again by a later
        // process keeps the folder: left for longer is the safe side.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        // A folder counts only when something was removed without any error, so a partly removed
        // one is not counted.
        if (std::filesystem::remove_all(entry.path(), ignored) > 0 && !ignored)
            ++removed;
    }
    return removed;
}

void UploadFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The state is checked after close, so a failed flush is reported as well as a failed open or
    // write.
    if (!out)
        throw HostError(
            "The session could not start: the document could not be stored for its worker (the "
            "disk may be full).");
}

Session::Session(std::string id, SessionStart start)
    : id_(std::move(id)),
      replyLimit_(start.replyLimit),
      now_(start.now),
      replayArguments_(std::move(start.replayArguments)),
      upload_(std::move(start.upload)),
      lastUse_(now_()),
      lastSeen_(now_()) {
    // The upload folder becomes the worker's working directory, so the worker opens the document
    // by its bare name.
    ChildProcess::Options options;
    if (upload_)
        options.workingDirectory = upload_->path();
    worker_.emplace(ChildProcess::start(start.program, start.arguments, options));
    // The worker's first line reports the open dialog or why it did not open; replyLimit_ bounds
    // the wait.
    std::optional<std::string> first = worker_->receive(replyLimit_);
    std::string why;
    bool refused = false;
    if (!first) {
        // No line means either the wait timed out, and the worker is killed as hung, or the worker
        // ended, and its exit and last error line say why.
        if (worker_->timedOut()) {
            worker_->kill();
            why = "it did not open the dialog within " + std::to_string(replyLimit_.count()) + " ms";
        } else {
            ChildEnd ended = worker_->wait(std::chrono::milliseconds(kEndingTime));
            std::string last = lastErrorLine(worker_->errorOutput());
            why = "its process " + ended.describe() + (last.empty() ? "" : " (" + last + ")");
        }
    } else {
        // Parsing with exceptions off yields a discarded value for bad JSON instead of throwing.
        nlohmann::json message = nlohmann::json::parse(*first, nullptr, false);
        if (message.is_discarded() || !message.is_object())
            why = "it answered something that is not the session protocol";
        else if (message.value("phase", "") != "open") {
            why = message.value("message", std::string("its dialog did not open"));
            refused = message.contains("message");
        } else
            absorb(message);
    }
    // On any failure the worker is killed and reaped and the upload folder removed before
    // throwing, because ~Session, whose end() would do this, does not run when the constructor
    // throws.
    if (!why.empty()) {
        worker_->kill();
        worker_->wait(std::chrono::milliseconds(kEndingTime));
        live_ = false;
        upload_.reset();
        // A full stop is added only when `why` lacks one.
        std::string sentence = "The session could not start: " + why + (why.ends_with('.') ? "" : ".");
        if (refused)
            throw SessionRefused(sentence);
        throw HostError(sentence);
    }
}

Session::~Session() {
    // end() returns at once when reap already dropped the worker, so this only cancels a session
    // whose worker still runs.
    end("The session ended.");
}

// Called with mutex_ held, or from the constructor before any other thread can reach the session.
nlohmann::json Session::stateLocked() const {
    nlohmann::json state{{"id", id_},
                         {"phase", phase_},
                         {"message", message_},
                         {"seed", seed_},
                         {"document", document_},
                         {"actions", actions_},
                         {"replay", replayArguments_},
                         // What the toolkit told the person about the last action (a typed value held
                         // within its range, say), until the next one.
                         {"notices", notices_},
                         {"refusal", ""}};
    // The dialog is only sent while it is open; a closed session shows its phase, message and
    // results.
    if (phase_ == "open")
        state["dialog"] = dialog_;
    // Result links appear once absorb has seen a result; the png link only when its Base64
    // decoded.
    if (svg_) {
        std::string base = "/api/sessions/" + id_ + "/result.";
        state["results"] = {{"svg", base + "svg"}, {"json", base + "json"}};
        if (png_)
            state["results"]["png"] = base + "png";
    }
    return state;
}

// Every request after creation sets claimed_, which is what keeps a made session from counting as
// unclaimed; only `used` requests move the idle clock.
void Session::seen(bool used) {
    auto now = now_();
    lastSeen_ = now;
    claimed_ = true;
    if (used)
        lastUse_ = now;
}

// A broken session answers 410 with its state, whose message says what happened.
Session::Reply Session::state() {
    seen(true);
    std::lock_guard lock(mutex_);
    return {phase_ == "broken" ? 410 : 200, stateLocked()};
}

// Does not call seen, so the answer to the creating request neither claims the session nor counts
// as a use.
nlohmann::json Session::opened() {
    std::lock_guard lock(mutex_);
    return stateLocked();
}

// phase and message are always replaced, and a missing phase reads as broken; seed, dialog and
// document keep their old values when absent; notices reset to empty unless given as an array.
void Session::absorb(const nlohmann::json& message) {
    phase_ = message.value("phase", std::string("broken"));
    message_ = message.value("message", std::string());
    if (message.contains("seed"))
        seed_ = message.value("seed", std::string());
    if (message.contains("dialog"))
        dialog_ = message["dialog"];
    if (message.contains("document"))
        document_ = message["document"];
    notices_ = message.contains("notices") && message["notices"].is_array() ? message["notices"]
                                                                            : nlohmann::json::array();
    if (message.contains("result")) {
        const nlohmann::json& result = message["result"];
        // Named with their charset, so that they are not compressed on the way (see the server).
        svg_ = File{"image/svg+xml; charset=utf-8", result.value("svg", std::string())};
        report_ = File{"application/json; charset=utf-8",
                       result.contains("report") ? result["report"].dump(2) + "\n" : "{}\n"};
        std::string png;
        // A png that is absent or not valid Base64 is dropped without an error; the svg and report
        // are still offered.
        if (result.contains("png") && fromBase64(result.value("png", std::string()), png))
            png_ = File{"image/png", std::move(png)};
    }
}

// Every failure (send, timeout, end of output, bad JSON) comes back as nullopt; the caller's
// broken() tells a timeout from an ended worker.
std::optional<nlohmann::json> Session::exchange(const std::string& line, std::chrono::milliseconds limit) {
    if (!worker_->send(line))
        return std::nullopt;
    std::optional<std::string> answer = worker_->receive(limit);
    if (!answer)
        return std::nullopt;
    nlohmann::json message = nlohmann::json::parse(*answer, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return std::nullopt;
    return message;
}

Session::Reply Session::sheet(int count) {
    seen(true);
    std::lock_guard lock(mutex_);
    // Sheets need an open dialog: a broken session answers 410, any other closed phase 409.
    if (phase_ != "open" || !worker_) {
        nlohmann::json body = stateLocked();
        body["error"] = "The dialog is closed: there are no settings to throw from.";
        return {phase_ == "broken" ? 410 : 409, body};
    }
    const std::string line = sheetCommand(count);
    // Each throw may take as long as an action, a few at once.
    std::optional<nlohmann::json> answer = exchange(line, replyLimit_ * 4);
    if (!answer)
        return broken(line);
    // The sheet is not a performed action, so actions_ stays as it was; absorb only keeps phase
    // and dialog current.
    absorb(*answer);
    nlohmann::json body = stateLocked();
    body["sheet"] = answer->value("sheet", nlohmann::json::object());
    return {200, body};
}

Session::Reply Session::perform(const nlohmann::json& action) {
    seen(true);
    std::lock_guard lock(mutex_);
    if (phase_ == "broken")
        return {410, stateLocked()};
    if (phase_ != "open" || !worker_) {
        nlohmann::json body = stateLocked();
        body["error"] =
            "The dialog is closed: nothing after OK or Cancel is done. Press \"Start again\" for a "
            "fresh session.";
        return {409, body};
    }
    std::string line;
    try {
        // actionLine checks the action against the cached dialog before anything reaches the
        // worker; its HostError becomes a 400 with the sentence.
        line = actionLine(action, dialog_);
    } catch (const HostError& error) {
        nlohmann::json body = stateLocked();
        body["error"] = error.what();
        return {400, body};
    }
    std::optional<nlohmann::json> answer = exchange(line, replyLimit_);
    if (!answer)
        return broken(line);
    const nlohmann::json& message = *answer;
    absorb(message);
    std::string refusal = message.value("refusal", std::string());
    // Only accepted lines enter actions_, so the list replays what the dialog actually did.
    if (refusal.empty())
        actions_.push_back(line);
    // OK or Cancel closed the dialog: the worker is reaped at once, freeing its place, while the
    // results stay cached for result().
    if (phase_ != "open")
        reap();
    nlohmann::json body = stateLocked();
    // A refusal still returns the new state, with 409 and the refusal as both "refusal" and
    // "error".
    if (!refusal.empty()) {
        body["refusal"] = refusal;
        body["error"] = refusal;
        return {409, body};
    }
    return {200, body};
}

// Called with mutex_ held after exchange failed; it leaves the session broken and answers 502.
Session::Reply Session::broken(const std::string& line) {
    std::string what;
    if (worker_->timedOut()) {
        worker_->kill();
        what = "The session stopped answering: \"" + line + "\" took longer than " +
               std::to_string(replyLimit_.count()) + " ms, so its process was ended.";
    } else {
        ChildEnd ended = worker_->wait(std::chrono::milliseconds(kEndingTime));
        std::string last = lastErrorLine(worker_->errorOutput());
        what = "The session's process " + ended.describe() + " while performing \"" + line + "\"" +
               (last.empty() ? "" : " (" + last + ")") + ".";
    }
    reap();
    phase_ = "broken";
    message_ = what + " " + kFreshStart;
    nlohmann::json body = stateLocked();
    body["error"] = message_;
    return {502, body};
}

void Session::reap() {
    if (!worker_)
        return;
    worker_->closeInput();
    worker_->wait(std::chrono::milliseconds(kEndingTime));
    worker_.reset();
    upload_.reset();
    live_ = false;
}

void Session::end(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!worker_)
        return;
    // The end of its input is the person going away: the worker cancels the dialog, shuts the plug-in
    // down and says so.
    worker_->closeInput();
    // The worker's last line, if it comes within kEndingTime, is absorbed, so a result or phase it
    // reports is kept.
    if (auto last = worker_->receive(std::chrono::milliseconds(kEndingTime))) {
        nlohmann::json message = nlohmann::json::parse(*last, nullptr, false);
        if (message.is_object())
            absorb(message);
    }
    reap();
    // Only an open or cancelled session is relabelled "ended" with `why`; any other phase keeps
    // its own message.
    if (phase_ == "open" || phase_ == "cancelled") {
        phase_ = "ended";
        message_ = why;
    }
    // The server forgets an ended session once it has been left alone as long again: counted from its
    // end, so that its page can still learn why it ended.
    lastUse_ = now_();
}

bool Session::live() {
    return live_;
}

std::chrono::steady_clock::time_point Session::lastUse() {
    return lastUse_;
}

std::chrono::steady_clock::time_point Session::lastSeen() {
    return lastSeen_;
}

bool Session::claimed() {
    return claimed_;
}

// Only lastSeen_ moves, so an open page keeps the session from counting as abandoned but not from
// the idle limit.
nlohmann::json Session::stillHere() {
    seen(false);
    std::unique_lock lock(mutex_, std::try_to_lock);
    // An action under way holds the lock for as long as the worker takes; the session is open meanwhile.
    if (!lock.owns_lock())
        return {{"phase", "open"}, {"message", ""}};
    return {{"phase", phase_}, {"message", message_}};
}

void Session::checkWorker() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !worker_ || phase_ != "open" || worker_->running())
        return;
    // A zero limit is enough: running() has already reported that the worker stopped, so this only
    // collects how it ended.
    ChildEnd ended = worker_->wait(std::chrono::milliseconds(0));
    std::string last = lastErrorLine(worker_->errorOutput());
    reap();
    phase_ = "broken";
    message_ = "The session's process " + ended.describe() + " while its dialog waited" +
               (last.empty() ? "" : " (" + last + ")") + ". " + kFreshStart;
}

// Before OK every file is empty, so each name yields nullopt.
std::optional<Session::File> Session::result(const std::string& which) {
    seen(true);
    std::lock_guard lock(mutex_);
    if (which == "svg")
        return svg_;
    if (which == "png")
        return png_;
    if (which == "json")
        return report_;
    return std::nullopt;
}

}  // namespace simhost::playground
