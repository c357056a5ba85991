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
#include "process/child_process.hpp"
#include "session.hpp"
#include "web_files.hpp"

namespace simhost::playground {

namespace {

constexpr std::size_t kLargestBody = 64 * 1024;
constexpr const char* kJson = "application/json";

void answer(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
}

void refuse(httplib::Response& response, int status, const std::string& sentence) {
    answer(response, status, {{"error", sentence}});
}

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

    bool loopbackOnly() const {
        return options.host == "127.0.0.1" || options.host == "localhost" || options.host == "::1";
    }

    bool namesThisMachine(const std::string& hostHeader) const {
        const std::string suffix = ":" + std::to_string(port);
        for (const char* name : {"127.0.0.1", "localhost", "[::1]"})
            if (hostHeader == name + suffix || hostHeader == name)
                return true;
        return false;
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

    void createSession(httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                refuse(response, 503, "The playground is stopping.");
                return;
            }
            if (liveLocked() >= options.maxSessions) {
                refuse(response, 503,
                       "The playground is busy: " + std::to_string(options.maxSessions) +
                           " sessions are open, the most it runs at once. Try again when one ends (a session "
                           "ends with OK or Cancel, or after " +
                           minutes(options.idleLimit) + " without use).");
                return;
            }
            ++starting;
        }
        std::shared_ptr<Session> session;
        std::string failure;
        try {
            std::vector<std::string> arguments = options.workerArguments;
            arguments.insert(arguments.end(), {"--plugin", options.plugin.string(), "--seed",
                                               std::to_string(options.seed.value_or(drawSeed()))});
            arguments.insert(arguments.end(), options.sessionArguments.begin(), options.sessionArguments.end());
            session =
                std::make_shared<Session>(newSessionId(), options.workerProgram, arguments, options.replyLimit);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        std::lock_guard lock(mutex);
        --starting;
        if (!session) {
            refuse(response, 500, failure);
            return;
        }
        sessions[session->id()] = session;
        answer(response, 201, session->state().body);
    }

    void routes() {
        http.set_payload_max_length(kLargestBody);
        http.set_default_headers({{"Cache-Control", "no-store"},
                                  {"X-Content-Type-Options", "nosniff"},
                                  {"Content-Security-Policy",
                                   "default-src 'self'; img-src 'self' blob: data:; style-src 'self' "
                                   "'unsafe-inline'; frame-ancestors 'none'"}});
        http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            // A web page elsewhere may point a name of its own at this machine's loopback address (DNS
            // rebinding): a server for this machine only answers requests that name this machine.
            if (loopbackOnly() && !namesThisMachine(request.get_header_value("Host"))) {
                refuse(response, 403,
                       "This playground serves this machine only: open it as http://127.0.0.1:" +
                           std::to_string(port) + "/.");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Another web site open in the same browser must not drive the playground.
            if (request.has_header("Origin")) {
                std::string origin = request.get_header_value("Origin");
                std::string host = request.get_header_value("Host");
                if (origin != "http://" + host) {
                    refuse(response, 403, "Requests from other web sites are refused.");
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            // The body is not read yet here: the type says what it will be.
            if (request.method == "POST" && request.path.ends_with("/actions") &&
                request.get_header_value("Content-Type").find("application/json") != 0) {
                refuse(response, 415, "Send actions as JSON (Content-Type: application/json).");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
            if (!response.body.empty())
                return;
            if (response.status == 413)
                refuse(response, 413,
                       "The request is larger than " + std::to_string(kLargestBody / 1024) +
                           " KB, more than any action needs.");
            else if (response.status == 404)
                refuse(response, 404, "There is nothing at " + request.path + ".");
            else
                refuse(response, response.status, "The request could not be served.");
        });

        for (const WebFile& file : webFiles()) {
            std::string path = file.name == "index.html" ? "/" : "/" + std::string(file.name);
            http.Get(path, [&file](const httplib::Request&, httplib::Response& response) {
                response.set_content(file.content.data(), file.content.size(),
                                     std::string(file.contentType).c_str());
            });
        }

        http.Post("/api/sessions",
                  [this](const httplib::Request&, httplib::Response& response) { createSession(response); });
        http.Get(R"(/api/sessions/([0-9a-f]+))", [this](const httplib::Request& request,
                                                        httplib::Response& response) {
            auto session = find(request.matches[1]);
            if (!session)
                return refuse(response, 404, "There is no such session: it ended, or the server was restarted.");
            auto reply = session->state();
            answer(response, reply.status, reply.body);
        });
        http.Delete(R"(/api/sessions/([0-9a-f]+))", [this](const httplib::Request& request,
                                                           httplib::Response& response) {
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
                return refuse(response, 404, "There is no such session: it ended, or the server was restarted.");
            session->end("The session was ended.");
            response.status = 204;
        });
        http.Post(R"(/api/sessions/([0-9a-f]+)/actions)", [this](const httplib::Request& request,
                                                                 httplib::Response& response) {
            auto session = find(request.matches[1]);
            if (!session)
                return refuse(response, 404, "There is no such session: it ended, or the server was restarted.");
            nlohmann::json action = nlohmann::json::parse(request.body, nullptr, false);
            if (action.is_discarded())
                return refuse(response, 400, "The action is not JSON.");
            auto reply = session->perform(action);
            answer(response, reply.status, reply.body);
        });
        http.Get(R"(/api/sessions/([0-9a-f]+)/result\.(svg|png|json))", [this](const httplib::Request& request,
                                                                               httplib::Response& response) {
            auto session = find(request.matches[1]);
            if (!session)
                return refuse(response, 404, "There is no such session: it ended, or the server was restarted.");
            std::string which = request.matches[2];
            auto file = session->result(which);
            if (!file)
                return refuse(response, 404,
                              "There is no result yet: the filter runs when the dialog is closed with OK.");
            response.set_content(file->bytes, file->contentType.c_str());
            response.set_header("Content-Disposition",
                                "attachment; filename=\"tesselwright-result." + which + "\"");
        });
    }

    // Ends sessions left alone for too long, and forgets ended ones after the same time.
    void reap() {
        std::unique_lock lock(mutex);
        auto interval =
            std::clamp(options.idleLimit / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
        while (!stopping) {
            wake.wait_for(lock, interval);
            if (stopping)
                break;
            auto now = std::chrono::steady_clock::now();
            std::vector<std::shared_ptr<Session>> idle;
            for (auto it = sessions.begin(); it != sessions.end();) {
                if (now - it->second->lastUse() > options.idleLimit) {
                    idle.push_back(it->second);
                    // A live one stays listed, ended, so that its page can say why; an ended one goes.
                    it = it->second->live() ? std::next(it) : sessions.erase(it);
                } else {
                    ++it;
                }
            }
            lock.unlock();
            for (auto& session : idle)
                session->end("The session ended after " + minutes(options.idleLimit) +
                             " without use: its dialog was cancelled.");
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

}  // namespace simhost::playground
