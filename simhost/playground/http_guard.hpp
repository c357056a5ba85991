#pragma once

#include <functional>
#include <optional>
#include <string>

#include "playground_server.hpp"

namespace httplib {
class Server;
}

// The playground server's transport and security, apart from its routes: the limits and headers of every
// connection, and the requests refused before any route sees them (another machine's or another web site's,
// and bodies the server would not take, refused before they are read).
namespace simhost::playground {

struct GuardedServer {
    const ServerOptions& options;
    // The port the server is bound to (known only once it is).
    std::function<int()> port;
    // Why no session can start now, if none can: a document is refused before it is sent for nothing.
    std::function<std::optional<std::string>()> cannotStart;
};

void guard(httplib::Server& http, GuardedServer server);

// The bare name a document the person sent is stored and shown under, from the name it was sent with.
std::string uploadName(const std::string& sent);

}  // namespace simhost::playground
