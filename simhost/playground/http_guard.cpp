#include "http_guard.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

#include <httplib.h>

#include "core/text.hpp"
#include "http_answers.hpp"
#include "svg/svg_reader.hpp"

namespace simhost::playground {

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kSvg = "image/svg+xml";
constexpr std::size_t kLongestFileName = 100;

bool loopbackOnly(const ServerOptions& options) {
    return options.host == "127.0.0.1" || options.host == "localhost" || options.host == "::1";
}

bool namesThisMachine(int port, const std::string& hostHeader) {
    const std::string suffix = ":" + std::to_string(port);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"})
        if (hostHeader == name + suffix || hostHeader == name)
            return true;
    return false;
}

// The media type of a Content-Type header: lower case, without its parameters ("; charset=utf-8").
std::string mediaType(const std::string& header) {
    return lower(trimmed(std::string_view(header).substr(0, header.find(';')), " \t"));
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

}  // namespace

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

namespace {

// Refuses, before its body is read, a request whose body the server would not take. The answer asks the
// client to close the connection: what it still sends is not the start of another request.
bool refusedBeforeReading(const GuardedServer& server, const httplib::Request& request,
                          httplib::Response& response) {
    auto refuseAndClose = [&](int status, const std::string& sentence) {
        refuseRequest(response, status, sentence);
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
            return refuseAndClose(413, svg::tooLargeSentence(uploadName(request.get_header_value("X-File-Name"))));
        // A busy playground says so before a document of up to 50 MiB is sent for nothing.
        if (auto why = server.cannotStart())
            return refuseAndClose(503, *why);
        return false;
    }
    if (request.path.starts_with("/api/sessions/") && request.path.ends_with("/document")) {
        // A document for a session that goes on: it takes that session's place, so no free one is needed.
        if (type != kSvg)
            return refuseAndClose(415, "Send a document as SVG (Content-Type: image/svg+xml).");
        if (length > svg::kMaxDocumentBytes)
            return refuseAndClose(413, svg::tooLargeSentence(uploadName(request.get_header_value("X-File-Name"))));
        return false;
    }
    if (request.path.ends_with("/actions") && type != kJson)
        return refuseAndClose(415, "Send actions as JSON (Content-Type: application/json).");
    if (length > kLargestBody)
        return refuseAndClose(413, tooLargeSentence());
    return false;
}

}  // namespace

void guard(httplib::Server& http, GuardedServer server) {
    // Documents are the largest bodies; everything else is held to kLargestBody before it is read.
    http.set_payload_max_length(svg::kMaxDocumentBytes);
    // A drag sends small requests one after another: without this each answer waits for the
    // client's delayed acknowledgement (about 40 ms).
    http.set_tcp_nodelay(true);
    // A slow or stalled client holds one connection's thread; the others go on being served.
    http.new_task_queue = [count = server.options.connections] { return new httplib::ThreadPool(count); };
    http.set_read_timeout(server.options.readLimit);
    http.set_write_timeout(server.options.readLimit);
    // A drag is a request per frame: one connection serves it throughout instead of a new one every
    // few requests.
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(
        std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(server.options.readLimit).count()));
    http.set_default_headers({{"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Content-Security-Policy",
                               "default-src 'self'; img-src 'self' blob: data:; style-src 'self' "
                               "'unsafe-inline'; frame-ancestors 'none'"}});
    http.set_pre_routing_handler([server](const httplib::Request& request, httplib::Response& response) {
        // A web page elsewhere may point a name of its own at this machine's loopback address (DNS
        // rebinding): a server for this machine only answers requests that name this machine.
        if (loopbackOnly(server.options) && !namesThisMachine(server.port(), request.get_header_value("Host"))) {
            refuseRequest(response, 403,
                          "This playground serves this machine only: open it as http://127.0.0.1:" +
                              std::to_string(server.port()) + "/.");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Another web site open in the same browser must not drive the playground.
        if (request.has_header("Origin")) {
            std::string origin = request.get_header_value("Origin");
            std::string host = request.get_header_value("Host");
            if (origin != "http://" + host) {
                refuseRequest(response, 403, "Requests from other web sites are refused.");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // The body is not read yet here: its length and type say what it will be.
        if (refusedBeforeReading(server, request, response))
            return httplib::Server::HandlerResponse::Handled;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty())
            return;
        if (response.status == 413)
            refuseRequest(response, 413, tooLargeSentence());
        else if (response.status == 404)
            refuseRequest(response, 404, "There is nothing at " + request.path + ".");
        else
            refuseRequest(response, response.status, "The request could not be served.");
    });
}

}  // namespace simhost::playground
