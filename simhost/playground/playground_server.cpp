#include "playground_server.hpp"

#include <algorithm>
#include <condition_variable>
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
    std::condition_variable wake;
    bool stopping = false;
    std::size_t starting = 0;  // sessions whose worker is being started
    std::map<std::string, std::shared_ptr<Session>> sessions;
    std::thread reaper;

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

    // Why no session can start now, if none can (the mutex held).
    std::optional<std::string> cannotStartLocked() {
        if (stopping)
            return "The playground is stopping.";
        if (liveLocked() >= options.maxSessions)
            return "The playground is busy: " + std::to_string(options.maxSessions) +
                   " sessions are open, the most it runs at once. Try again when one ends (a session ends with OK "
                   "or Cancel, when its page is closed, or after " +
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
        std::lock_guard lock(mutex);
        --starting;
        if (!session) {
            refuseRequest(response, failureStatus, failure);
            return;
        }
        sessions[session->id()] = session;
        answer(response, 201, session->opened());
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
        if (request.body.empty())
            return createSession(response, std::nullopt);
        createSession(response, Upload{uploadName(request.get_header_value("X-File-Name")), request.body});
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

    // Ends sessions left alone for too long, and forgets ended ones after the same time.
    void reap() {
        std::unique_lock lock(mutex);
        auto interval = std::clamp(std::min({options.idleLimit, options.abandonLimit, options.unclaimedLimit}) / 4,
                                   std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
        while (!stopping) {
            wake.wait_for(lock, interval);
            if (stopping)
                break;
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
            lock.unlock();
            for (auto& [session, why] : ending)
                session->end(why);
            for (auto& session : live)
                session->checkWorker();
            lock.lock();
        }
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
    impl_->wake.notify_all();
}

}  // namespace simhost::playground
