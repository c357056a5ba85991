#pragma once

// A playground server on a free loopback port, served on a thread of its own, and an HTTP client for it.
// Sessions run in real worker processes: the built tesselwright program with the built plug-in, or, to
// play a worker that crashes or hangs, a small shell script speaking the session protocol.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "playground/playground_server.hpp"
#include "support/command_runner.hpp"

namespace playground_tests {

struct Answer {
    int status = 0;
    nlohmann::json body;
    std::string text;
    std::string contentType;
};

class PlaygroundTest : public ::testing::Test {
  protected:
    // Options for a server whose sessions run the real plug-in, seeded so that runs repeat.
    static simhost::playground::ServerOptions realWorkers() {
        simhost::playground::ServerOptions options;
        options.host = "127.0.0.1";
        options.port = 0;
        options.plugin = TESSELWRIGHT_PLUGIN_PATH;
        options.workerProgram = testing_support::tesselwrightProgram();
        options.workerArguments = {"session"};
        options.seed = 7;
        return options;
    }

    // Options for a server whose workers are this shell script (it gets "--plugin FILE --seed N" after it).
    static simhost::playground::ServerOptions scriptedWorkers(const std::string& script) {
        simhost::playground::ServerOptions options = realWorkers();
        options.workerProgram = "/bin/sh";
        options.workerArguments = {"-c", script};
        return options;
    }

    // The server counts its limits by a clock the test moves on (advance), so that a test of expiry never
    // waits a limit out, however busy the machine.
    void useMovableClock(simhost::playground::ServerOptions& options) {
        options.now = [ahead = ahead_] { return std::chrono::steady_clock::now() + ahead->load(); };
    }
    void advance(std::chrono::steady_clock::duration by) {
        *ahead_ = ahead_->load() + by;
        server_->checkLimits();
    }

    // Waits, with a bound generous enough for a machine kept busy, until `reached` holds; otherwise fails
    // with what it waited for and what `seen` says was there instead.
    static bool waitUntil(const std::string& what, const std::function<bool()>& reached,
                          const std::function<std::string()>& seen,
                          std::chrono::milliseconds bound = std::chrono::seconds(60)) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!reached()) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "waited " << bound.count() / 1000 << " s for " << what << "; saw " << seen();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A string the answer's body holds under `key`; when there is none, a sentence saying what came
    // instead, so that the assertion that reads it fails with it rather than the test crashing.
    static std::string said(const Answer& answer, const std::string& key) {
        if (answer.body.is_object() && answer.body.contains(key) && answer.body[key].is_string())
            return answer.body[key].get<std::string>();
        return "(no text \"" + key + "\" in the answer " + std::to_string(answer.status) + ": " +
               answer.text.substr(0, 300) + ")";
    }

    void start(simhost::playground::ServerOptions options) {
        if (options.workerProgram.empty())
            GTEST_SKIP() << "TESSELWRIGHT_BIN is not set";
        server_ = std::make_unique<simhost::playground::PlaygroundServer>(std::move(options));
        port_ = server_->bind();
        thread_ = std::thread([this] { server_->serve(); });
        for (int i = 0; i < 500 && !server_->serving(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(std::chrono::seconds(30));
    }

    void stop() {
        if (!server_)
            return;
        server_->stop();
        if (thread_.joinable())
            thread_.join();
    }

    void TearDown() override {
        stop();
        server_.reset();
    }

    static Answer answer(const httplib::Result& result) {
        Answer out;
        if (!result)
            return out;
        out.status = result->status;
        out.text = result->body;
        out.contentType = result->get_header_value("Content-Type");
        out.body = nlohmann::json::parse(result->body, nullptr, false);
        return out;
    }

    Answer get(const std::string& path) { return answer(client_->Get(path)); }
    Answer post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
        return answer(client_->Post(path, body, type));
    }
    Answer remove(const std::string& path) { return answer(client_->Delete(path)); }

    // A new session; fails the test unless it opened.
    std::string newSession() {
        Answer created = post("/api/sessions", "");
        EXPECT_EQ(created.status, 201) << created.text;
        return created.body.value("id", std::string());
    }
    Answer act(const std::string& session, const nlohmann::json& action) {
        return post("/api/sessions/" + session + "/actions", action.dump());
    }

    // Sends `bytes` as they are on a connection of its own and returns the server's first answer (its status
    // line onwards), or what came until it closed the connection or `wait` passed.
    std::string rawExchange(const std::string& bytes, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        int fd = connectTo(port_);
        if (fd < 0)
            return {};
        [[maybe_unused]] auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::string reply;
        auto deadline = std::chrono::steady_clock::now() + wait;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(n));
            if (auto head = reply.find("\r\n\r\n"); head != std::string::npos) {
                auto length = reply.find("Content-Length: ");
                if (length != std::string::npos && length < head &&
                    reply.size() >= head + 4 + std::stoul(reply.substr(length + 16)))
                    break;
            }
        }
        ::close(fd);
        return reply;
    }

    // A connection to the server on this machine, or -1.
    static int connectTo(int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static const nlohmann::json& item(const Answer& state, int id) {
        for (const auto& entry : state.body["dialog"]["items"])
            if (entry["id"] == id)
                return entry;
        static const nlohmann::json none;
        ADD_FAILURE() << "no item " << id << " in the state";
        return none;
    }

    std::unique_ptr<simhost::playground::PlaygroundServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
    int port_ = 0;
    std::shared_ptr<std::atomic<std::chrono::steady_clock::duration>> ahead_ =
        std::make_shared<std::atomic<std::chrono::steady_clock::duration>>(std::chrono::steady_clock::duration{});
};

}  // namespace playground_tests
