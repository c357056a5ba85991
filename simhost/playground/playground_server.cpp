#include "playground_server.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/host_error.hpp"
#include "http_answers.hpp"
#include "http_guard.hpp"
#include "process/child_process.hpp"
#include "session.hpp"
#include "session_protocol.hpp"
#include "web_files.hpp"

namespace simhost::playground {

namespace {

// 128 bits from the system's random source: a session id cannot be guessed from another.
std::string newSessionId() {
    std::random_device source;
    std::string id;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        uint32_t word = source();
        for (int k = 0; k < 8; ++k, word >>= 4)
            id += digits[word & 0xF];
    }
    return id;
}

uint64_t drawSeed() {
    std::random_device source;
    return (static_cast<uint64_t>(source()) << 32) | source();
}

std::string minutes(std::chrono::milliseconds time) {
    auto count = std::chrono::duration_cast<std::chrono::minutes>(time).count();
    if (count >= 1)
        return std::to_string(count) + (count == 1 ? " minute" : " minutes");
    return std::to_string(time.count()) + " ms";
}

}  // namespace

struct PlaygroundServer::Impl {
    ServerOptions options;
    httplib::Server http;
    int port = 0;

    std::mutex mutex;
    std::mutex roundMutex;  // taken before `mutex`: one round of the limits at a time
    std::condition_variable wake;
    bool stopping = false;
    std::size_t starting = 0;  // sessions whose worker is being started
    std::map<std::string, std::shared_ptr<Session>> sessions;
    std::thread reaper;
    // Pages waiting for a place, first come first served: each holds a ticket and asks again, and is told
    // its place, until a place is free for it.
    struct Waiting {
        std::string ticket;
        std::chrono::steady_clock::time_point lastSeen;
    };
    std::deque<Waiting> line;

    explicit Impl(ServerOptions chosen) : options(std::move(chosen)) {
        if (options.workerProgram.empty()) {
            options.workerProgram = currentProgram();
            if (options.workerArguments.empty())
                options.workerArguments = {"session"};
        }
        routes();
    }

    std::shared_ptr<Session> find(const std::string& id) {
        std::lock_guard lock(mutex);
        auto found = sessions.find(id);
        return found == sessions.end() ? nullptr : found->second;
    }

    std::size_t liveLocked() {
        std::size_t live = starting;
        for (auto& [id, session] : sessions)
            if (session->live())
                ++live;
        return live;
    }

    struct Upload {
        std::string name;
        const std::string& bytes;
    };

    std::string busySentence() const {
        return "The playground is busy: " + std::to_string(options.maxSessions) +
               " sessions are open, the most it runs at once.";
    }

    // Why no session can start now, if none can (the mutex held). Pages waiting in line come first, unless
    // the one asking is the first of them.
    std::optional<std::string> cannotStartLocked(bool firstInLine = false) {
        if (stopping)
            return "The playground is stopping.";
        if (liveLocked() >= options.maxSessions || (!firstInLine && !line.empty()))
            return busySentence() +
                   " Try again when one ends (a session ends with OK or Cancel, when its page is "
                   "closed, or after " +
                   minutes(options.idleLimit) + " without use).";
        return std::nullopt;
    }

    void createSession(httplib::Response& response, const std::optional<Upload>& upload) {
        {
            std::lock_guard lock(mutex);
            if (auto why = cannotStartLocked()) {
                refuseRequest(response, 503, *why);
                return;
            }
            ++starting;
        }
        launch(response, upload);
    }

    // Starts a session for which a place was taken (`starting` counted up); answers 201 with its state, or
    // the reason it could not start. Returns the session, or null.
    std::shared_ptr<Session> launch(httplib::Response& response, const std::optional<Upload>& upload,
                                    const std::shared_ptr<Session>& replacing = nullptr) {
        std::shared_ptr<Session> session;
        std::string failure;
        int failureStatus = 500;
        try {
            SessionStart start;
            start.program = options.workerProgram;
            start.replyLimit = options.replyLimit;
            start.now = options.now;
            start.arguments = options.workerArguments;
            start.arguments.insert(start.arguments.end(), {"--plugin", options.plugin.string(), "--seed",
                                                           std::to_string(options.seed.value_or(drawSeed()))});
            if (upload) {
                // Read by the worker from its own folder under the name it was sent with, so that what the
                // reader says names the person's file as they know it.
                start.upload = std::make_unique<UploadFolder>();
                start.upload->write(upload->name, upload->bytes);
                start.arguments.insert(start.arguments.end(), {"--document", upload->name});
                start.replayArguments = {"--document", upload->name};
            } else {
                start.arguments.insert(start.arguments.end(), options.sessionArguments.begin(),
                                       options.sessionArguments.end());
                start.replayArguments = options.replayArguments;
            }
            session = std::make_shared<Session>(newSessionId(), std::move(start));
        } catch (const SessionRefused& error) {
            failure = error.what();
            failureStatus = upload ? 422 : 500;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        {
            std::lock_guard lock(mutex);
            --starting;
            if (session) {
                if (replacing)
                    sessions.erase(replacing->id());
                sessions[session->id()] = session;
            }
        }
        if (!session) {
            wake.notify_all();
            // A session that goes on was not ended by the document it could not open.
            const std::string couldNotStart = "The session could not start: ";
            if (replacing && failure.starts_with(couldNotStart))
                failure = "The document was not opened: " + failure.substr(couldNotStart.size());
            refuseRequest(response, failureStatus, failure);
            return nullptr;
        }
        // The session it takes the place of ends only now that this one runs: a document that is refused
        // costs the person nothing.
        if (replacing)
            replacing->end("The session went on with another document.");
        wake.notify_all();
        answer(response, 201, session->opened());
        return session;
    }

    // ---- the line of pages waiting for a place

    // A place in line counts from 1; none when the ticket is not (or no longer) in line.
    std::optional<std::size_t> placeLocked(const std::string& ticket) {
        for (std::size_t at = 0; at < line.size(); ++at)
            if (line[at].ticket == ticket)
                return at + 1;
        return std::nullopt;
    }

    void answerInLine(httplib::Response& response, const std::string& ticket, std::size_t place) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.lineRetry).count();
        response.set_header("Retry-After", std::to_string(seconds));
        answer(response, 202,
               {{"queued", true},
                {"ticket", ticket},
                {"position", place},
                {"retryAfter", seconds},
                {"message", busySentence() + " You are number " + std::to_string(place) +
                                " in line: your session starts as soon as a place is free."}});
    }

    // A page that will wait: a session at once when a place is free and nobody waits before it, else a
    // ticket and its place in line (202), to ask with again after `lineRetry`. The answer to a page that
    // asks with its ticket is the session (201) once it is first and a place is free, else its place now.
    // A page asks again rather than holding its request open: a browser has a handful of connections to
    // a server, and a line of open requests would leave none for the tabs being served.
    void startInLine(const std::string& given, httplib::Response& response) {
        std::unique_lock lock(mutex);
        if (stopping)
            return refuseRequest(response, 503, "The playground is stopping.");
        std::string ticket = given;
        if (ticket.empty()) {
            if (!cannotStartLocked()) {
                ++starting;
                lock.unlock();
                launch(response, std::nullopt);
                return;
            }
            ticket = newSessionId();
            line.push_back({ticket, options.now()});
            return answerInLine(response, ticket, line.size());
        }
        std::optional<std::size_t> place = placeLocked(ticket);
        if (!place)
            return refuseRequest(response, 404,
                                 "That place in line was given up (its page stopped asking for a while).");
        line[*place - 1].lastSeen = options.now();
        if (*place == 1 && !cannotStartLocked(true)) {
            line.pop_front();
            ++starting;
            lock.unlock();
            launch(response, std::nullopt);
            return;
        }
        answerInLine(response, ticket, *place);
    }

    void leaveLine(const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            auto place = placeLocked(request.matches[1]);
            if (!place)
                return refuseRequest(response, 404, "There is no such place in line.");
            line.erase(line.begin() + static_cast<std::ptrdiff_t>(*place - 1));
        }
        wake.notify_all();
        response.status = 204;
    }

    using Handler = void (Impl::*)(const httplib::Request&, httplib::Response&);
    enum class Method { Get, Post, Delete };
    struct Route {
        Method method;
        const char* pattern;
        Handler handle;
    };

    void routes() {
        guard(http, GuardedServer{.options = options,
                                  .port = [this] { return port; },
                                  .cannotStart =
                                      [this] {
                                          std::lock_guard lock(mutex);
                                          return cannotStartLocked();
                                      }});
        for (const WebFile& file : webFiles()) {
            std::string path = file.name == "index.html" ? "/" : "/" + std::string(file.name);
            http.Get(path, [&file](const httplib::Request&, httplib::Response& response) {
                response.set_content(file.content.data(), file.content.size(),
                                     std::string(file.contentType).c_str());
            });
        }
        // The API: one method per route, matched in this order.
        static constexpr Route kRoutes[] = {
            {Method::Post, "/api/sessions", &Impl::startSession},
            {Method::Delete, R"(/api/line/([0-9a-f]+))", &Impl::leaveLine},
            {Method::Post, R"(/api/sessions/([0-9a-f]+)/document)", &Impl::openDocument},
            {Method::Post, R"(/api/sessions/([0-9a-f]+)/alive)", &Impl::stillHere},
            {Method::Get, R"(/api/sessions/([0-9a-f]+))", &Impl::sessionState},
            {Method::Delete, R"(/api/sessions/([0-9a-f]+))", &Impl::endSession},
            {Method::Post, R"(/api/sessions/([0-9a-f]+)/actions)", &Impl::performAction},
            {Method::Post, R"(/api/sessions/([0-9a-f]+)/sheet)", &Impl::throwSheet},
            {Method::Get, R"(/api/sessions/([0-9a-f]+)/result\.(svg|png|json))", &Impl::sessionResult},
        };
        for (const Route& route : kRoutes) {
            auto handler = [this, handle = route.handle](const httplib::Request& request,
                                                         httplib::Response& response) {
                (this->*handle)(request, response);
            };
            switch (route.method) {
                case Method::Get:
                    http.Get(route.pattern, handler);
                    break;
                case Method::Post:
                    http.Post(route.pattern, handler);
                    break;
                case Method::Delete:
                    http.Delete(route.pattern, handler);
                    break;
            }
        }
    }

    // The session a request names, or nothing with the request refused.
    std::shared_ptr<Session> named(const httplib::Request& request, httplib::Response& response) {
        auto session = find(request.matches[1]);
        if (!session)
            refuseRequest(response, 404, kNoSuchSession);
        return session;
    }

    void startSession(const httplib::Request& request, httplib::Response& response) {
        if (request.body.empty()) {
            const std::string ticket = request.get_header_value("X-Line-Ticket");
            if (!ticket.empty() || request.get_header_value("X-Wait-In-Line") == "yes")
                return startInLine(ticket, response);
            return createSession(response, std::nullopt);
        }
        createSession(response, Upload{uploadName(request.get_header_value("X-File-Name")), request.body});
    }

    // The session goes on with a document of the person's own: a new session on it takes the old one's
    // place once it has opened (201 with its state); a document that cannot be used is refused (422) and
    // the old session goes on as it was.
    void openDocument(const httplib::Request& request, httplib::Response& response) {
        auto old = named(request, response);
        if (!old)
            return;
        {
            std::lock_guard lock(mutex);
            // A live session's place is handed on; one that has ended holds none, so it needs a free one.
            if (!old->live())
                if (auto why = cannotStartLocked())
                    return refuseRequest(response, 503, *why);
            ++starting;
        }
        launch(response, Upload{uploadName(request.get_header_value("X-File-Name")), request.body}, old);
    }

    void stillHere(const httplib::Request& request, httplib::Response& response) {
        if (auto session = named(request, response))
            answer(response, 200, session->stillHere());
    }

    void sessionState(const httplib::Request& request, httplib::Response& response) {
        if (auto session = named(request, response)) {
            auto reply = session->state();
            answer(response, reply.status, reply.body);
        }
    }

    void endSession(const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<Session> session;
        {
            std::lock_guard lock(mutex);
            auto found = sessions.find(request.matches[1]);
            if (found != sessions.end()) {
                session = found->second;
                sessions.erase(found);
            }
        }
        if (!session)
            return refuseRequest(response, 404, kNoSuchSession);
        session->end("The session was ended.");
        wake.notify_all();
        response.status = 204;
    }

    void performAction(const httplib::Request& request, httplib::Response& response) {
        auto session = named(request, response);
        if (!session)
            return;
        nlohmann::json action = nlohmann::json::parse(request.body, nullptr, false);
        if (action.is_discarded())
            return refuseRequest(response, 400, "The action is not JSON.");
        auto reply = session->perform(action);
        if (!session->live())
            wake.notify_all();  // its place is free for whoever waits
        answer(response, reply.status, reply.body);
    }

    // A sheet of throws from the dialog's settings: {"count": N} (1 to 24, 12 without a body).
    void throwSheet(const httplib::Request& request, httplib::Response& response) {
        auto session = named(request, response);
        if (!session)
            return;
        int count = 12;
        if (!request.body.empty()) {
            nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
            auto given = body.is_object() ? body.find("count") : body.end();
            if (body.is_discarded() || !body.is_object() || given == body.end() || !given->is_number_integer() ||
                given->get<int64_t>() < 1 || given->get<int64_t>() > kMostThrowsOnASheet)
                return refuseRequest(response, 400,
                                     "A sheet is asked for as {\"count\": N}, N from 1 to " +
                                         std::to_string(kMostThrowsOnASheet) + ".");
            count = given->get<int>();
        }
        auto reply = session->sheet(count);
        answer(response, reply.status, reply.body);
    }

    void sessionResult(const httplib::Request& request, httplib::Response& response) {
        auto session = named(request, response);
        if (!session)
            return;
        std::string which = request.matches[2];
        auto file = session->result(which);
        if (!file)
            return refuseRequest(response, 404,
                                 "There is no result yet: the filter runs when the dialog is closed with OK.");
        response.set_content(file->bytes, file->contentType.c_str());
        response.set_header("Content-Disposition", "attachment; filename=\"tesselwright-result." + which + "\"");
    }

    // Looks for sessions and places in line past their limits at every round.
    void reap() {
        std::unique_lock lock(mutex);
        auto interval = std::clamp(std::min({options.idleLimit, options.abandonLimit, options.unclaimedLimit}) / 4,
                                   std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
        while (!stopping) {
            wake.wait_for(lock, interval);
            if (stopping)
                break;
            lock.unlock();
            checkLimitsOnce();
            lock.lock();
        }
    }

    // One round: ends sessions left alone for too long, forgets ended ones after the same time, and gives
    // up places in line nobody asks with. The reaper runs it, and so may a test that moved its clock on; a
    // round runs whole before the next begins, so that no session is ended twice.
    void checkLimitsOnce() {
        std::lock_guard oneRound(roundMutex);
        std::unique_lock lock(mutex);
        if (stopping)
            return;
        auto now = options.now();
        std::vector<std::pair<std::shared_ptr<Session>, std::string>> ending;
        std::vector<std::shared_ptr<Session>> live;
        for (auto it = sessions.begin(); it != sessions.end();) {
            Session& session = *it->second;
            if (!session.claimed() && now - session.lastSeen() > options.unclaimedLimit) {
                // Its maker gave up waiting for it: nobody will ever ask about it.
                ending.emplace_back(it->second, "The session was never taken up.");
                it = sessions.erase(it);
                continue;
            }
            if (now - session.lastUse() > options.idleLimit) {
                ending.emplace_back(it->second, "The session ended after " + minutes(options.idleLimit) +
                                                    " without use: its dialog was cancelled.");
                // A live one stays listed, ended, so that its page can say why; an ended one goes.
                it = session.live() ? std::next(it) : sessions.erase(it);
                continue;
            }
            if (session.live() && now - session.lastSeen() > options.abandonLimit)
                ending.emplace_back(it->second,
                                    "The session ended: its page was closed or stopped "
                                    "answering for " +
                                        minutes(options.abandonLimit) + ", and its dialog was cancelled.");
            else if (session.live())
                live.push_back(it->second);
            ++it;
        }
        // A page that stopped asking has left the line.
        const auto before = line.size();
        std::erase_if(line, [&](const Waiting& waiting) { return now - waiting.lastSeen > options.lineLimit; });
        const bool moved = line.size() != before || !ending.empty();
        lock.unlock();
        for (auto& [session, why] : ending)
            session->end(why);
        if (moved)
            wake.notify_all();
        for (auto& session : live)
            session->checkWorker();
    }

    void endAll() {
        std::map<std::string, std::shared_ptr<Session>> ending;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            ending.swap(sessions);
        }
        wake.notify_all();
        if (reaper.joinable())
            reaper.join();
        // Each worker cancels its dialog and shuts its plug-in down at once: end them side by side.
        std::vector<std::thread> enders;
        for (auto& [id, session] : ending)
            enders.emplace_back([session = session] { session->end("The playground stopped."); });
        for (auto& ender : enders)
            ender.join();
    }
};

PlaygroundServer::PlaygroundServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

PlaygroundServer::~PlaygroundServer() {
    impl_->http.stop();
    impl_->endAll();
}

int PlaygroundServer::bind() {
    if (impl_->options.port == 0)
        impl_->port = impl_->http.bind_to_any_port(impl_->options.host);
    else
        impl_->port =
            impl_->http.bind_to_port(impl_->options.host, impl_->options.port) ? impl_->options.port : -1;
    if (impl_->port <= 0)
        throw HostError("cannot serve on " + impl_->options.host + " port " + std::to_string(impl_->options.port) +
                        ": the address is taken or not this machine's");
    // A server that was killed could not remove the documents its sessions were given.
    UploadFolder::removeLeftBehind(UploadFolder::base());
    return impl_->port;
}

void PlaygroundServer::serve() {
    impl_->reaper = std::thread([this] { impl_->reap(); });
    impl_->http.listen_after_bind();
    impl_->endAll();
}

void PlaygroundServer::stop() {
    impl_->http.stop();
}

bool PlaygroundServer::serving() const {
    return impl_->http.is_running();
}

std::size_t PlaygroundServer::liveSessions() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->liveLocked();
}

void PlaygroundServer::checkLimits() {
    impl_->checkLimitsOnce();
}

}  // namespace simhost::playground
