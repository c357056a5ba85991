#include "playground_server.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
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
#include "session_protocol.hpp"
#include "svg/svg_reader.hpp"
#include "web_files.hpp"

namespace simhost::playground {

namespace {

constexpr std::size_t kLargestBody = 64 * 1024;
constexpr const char* kJson = "application/json";
constexpr const char* kSvg = "image/svg+xml";
// What answers are sent as. With the charset named, the HTTP library does not compress them for a browser
// that accepts it: on this machine's own network compressing only costs time (brotli took 120 ms over a
// drag's 48 KB answer, which the server otherwise gives in about 3 ms).
constexpr const char* kJsonAnswer = "application/json; charset=utf-8";
constexpr std::size_t kLongestFileName = 100;

void answer(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJsonAnswer);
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

// The media type of a Content-Type header: lower case, without its parameters ("; charset=utf-8").
std::string mediaType(const std::string& header) {
    std::string type = header.substr(0, header.find(';'));
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!type.empty() && blank(static_cast<unsigned char>(type.back())))
        type.pop_back();
    std::size_t begin = 0;
    while (begin < type.size() && blank(static_cast<unsigned char>(type[begin])))
        ++begin;
    type.erase(0, begin);
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The bare name a document the person sent is stored and shown under: the last part of the name it was
// sent with, without control characters or quotes, not beginning with a dot (a hidden file) or a dash (an
// option on a command line), at most 100 bytes cut between characters.
std::string uploadName(const std::string& sent) {
    std::string name = percentDecoded(sent);
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '`' || c == '$')
            c = '_';
    while (!name.empty() && (name.front() == '.' || name.front() == '-' || name.front() == ' '))
        name.erase(0, 1);
    if (name.size() > kLongestFileName) {
        std::size_t cut = kLongestFileName;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name.empty() ? "document.svg" : name;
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
                refuse(response, 503, *why);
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
            refuse(response, failureStatus, failure);
            return;
        }
        sessions[session->id()] = session;
        answer(response, 201, session->opened());
    }

    // Refuses, before its body is read, a request whose body the server would not take. The answer asks the
    // client to close the connection: what it still sends is not the start of another request.
    bool refusedBeforeReading(const httplib::Request& request, httplib::Response& response) {
        auto refuseAndClose = [&](int status, const std::string& sentence) {
            refuse(response, status, sentence);
            response.set_header("Connection", "close");
            return true;
        };
        // The body's length must be known before it is read: a body in chunks could be of any length.
        if (request.has_header("Transfer-Encoding"))
            return refuseAndClose(411,
                                  "Send the request's body with a Content-Length: a body in chunks "
                                  "(Transfer-Encoding) is not read.");
        const bool sendsBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
        if (!sendsBody)
            return false;
        if (!request.has_header("Content-Length"))
            return refuseAndClose(411, "Send a Content-Length with the request (0 when it has no body).");
        const std::string lengthText = request.get_header_value("Content-Length");
        std::size_t length = 0;
        auto [end, error] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
        if (error != std::errc() || end != lengthText.data() + lengthText.size())
            return refuseAndClose(400, "The Content-Length \"" + lengthText.substr(0, 40) + "\" is not a length.");
        const std::string type = mediaType(request.get_header_value("Content-Type"));
        if (request.path == "/api/sessions" && length > 0) {
            if (type != kSvg)
                return refuseAndClose(415,
                                      "Send a document as SVG (Content-Type: image/svg+xml), or nothing for "
                                      "the sample document.");
            if (length > svg::kMaxDocumentBytes)
                return refuseAndClose(413,
                                      svg::tooLargeSentence(uploadName(request.get_header_value("X-File-Name"))));
            // A busy playground says so before a document of up to 50 MiB is sent for nothing.
            std::lock_guard lock(mutex);
            if (auto why = cannotStartLocked())
                return refuseAndClose(503, *why);
            return false;
        }
        if (request.path.ends_with("/actions") && type != kJson)
            return refuseAndClose(415, "Send actions as JSON (Content-Type: application/json).");
        if (length > kLargestBody)
            return refuseAndClose(413, "The request is larger than " + std::to_string(kLargestBody / 1024) +
                                           " KB, more than any action needs.");
        return false;
    }

    void routes() {
        // Documents are the largest bodies; everything else is held to kLargestBody before it is read.
        http.set_payload_max_length(svg::kMaxDocumentBytes);
        // A drag sends small requests one after another: without this each answer waits for the
        // client's delayed acknowledgement (about 40 ms).
        http.set_tcp_nodelay(true);
        // A slow or stalled client holds one connection's thread; the others go on being served.
        http.new_task_queue = [count = options.connections] { return new httplib::ThreadPool(count); };
        http.set_read_timeout(options.readLimit);
        http.set_write_timeout(options.readLimit);
        // A drag is a request per frame: one connection serves it throughout instead of a new one every
        // few requests.
        http.set_keep_alive_max_count(1000);
        http.set_keep_alive_timeout(
            std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(options.readLimit).count()));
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
            // The body is not read yet here: its length and type say what it will be.
            if (refusedBeforeReading(request, response))
                return httplib::Server::HandlerResponse::Handled;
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

        http.Post("/api/sessions", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.body.empty())
                return createSession(response, std::nullopt);
            createSession(response, Upload{uploadName(request.get_header_value("X-File-Name")), request.body});
        });
        http.Post(R"(/api/sessions/([0-9a-f]+)/alive)", [this](const httplib::Request& request,
                                                               httplib::Response& response) {
            auto session = find(request.matches[1]);
            if (!session)
                return refuse(response, 404, "There is no such session: it ended, or the server was restarted.");
            answer(response, 200, session->stillHere());
        });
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
        // A sheet of throws from the dialog's settings: {"count": N} (1 to 24, 12 without a body).
        http.Post(R"(/api/sessions/([0-9a-f]+)/sheet)", [this](const httplib::Request& request,
                                                               httplib::Response& response) {
            auto session = find(request.matches[1]);
            if (!session)
                return refuse(response, 404, "There is no such session: it ended, or the server was restarted.");
            int count = 12;
            if (!request.body.empty()) {
                nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
                auto given = body.is_object() ? body.find("count") : body.end();
                if (body.is_discarded() || !body.is_object() || given == body.end() ||
                    !given->is_number_integer() || given->get<int64_t>() < 1 ||
                    given->get<int64_t>() > kMostThrowsOnASheet)
                    return refuse(response, 400,
                                  "A sheet is asked for as {\"count\": N}, N from 1 to " +
                                      std::to_string(kMostThrowsOnASheet) + ".");
                count = given->get<int>();
            }
            auto reply = session->sheet(count);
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
        auto interval = std::clamp(std::min({options.idleLimit, options.abandonLimit, options.unclaimedLimit}) / 4,
                                   std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
        while (!stopping) {
            wake.wait_for(lock, interval);
            if (stopping)
                break;
            auto now = std::chrono::steady_clock::now();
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

}  // namespace simhost::playground
