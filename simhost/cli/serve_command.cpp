// `tesselwright serve`: the playground, the settings dialog operated in a web browser with the document
// beside it; and `tesselwright session`, the worker process the server starts for each browser session.
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands.hpp"
#include "core/host_error.hpp"

#ifdef TESSELWRIGHT_HAVE_PLAYGROUND
#include <pthread.h>
#include <csignal>
#include <thread>

#include "host/host.hpp"
#include "playground/playground_server.hpp"
#include "playground/session_worker.hpp"
#endif

namespace tesselwright_cli {

namespace {

#ifdef TESSELWRIGHT_HAVE_PLAYGROUND

bool loopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.starts_with("127.");
}

void openBrowser(const std::string& address) {
    // The page is the program's own: hand its address to whatever opens web pages on this desktop.
    std::thread([address] {
        std::string command = "xdg-open '" + address + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            std::cerr << "tesselwright: could not open a browser; open " << address << " yourself\n";
    }).detach();
}

void serve(simhost::playground::ServerOptions options, const DocumentOptions& document, bool open) {
    // Ctrl-C and a polite kill end the dialogs with Cancel and reap the workers: a thread of our own waits
    // for the signals, which every other thread (the server's included) leaves blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A worker that dies while the server writes to it must not take the server along.
    std::signal(SIGPIPE, SIG_IGN);

    if (!std::filesystem::is_regular_file(options.plugin))
        throw simhost::HostError("there is no plug-in file " + options.plugin.string());
    // Workers of uploaded documents run in folders of their own.
    options.plugin = std::filesystem::absolute(options.plugin);
    if (document.file) {
        // Read once here, so that a file that cannot be used is said at once and not to every session.
        {
            simhost::Host check;
            loadDocument(check, document);
        }
        options.sessionArguments = {"--document", std::filesystem::absolute(*document.file).string()};
        options.replayArguments = {"--document", document.file->string()};
        if (!document.current.empty()) {
            options.sessionArguments.insert(options.sessionArguments.end(), {"--current", document.current});
            options.replayArguments.insert(options.replayArguments.end(), {"--current", document.current});
        }
    }
    simhost::playground::PlaygroundServer server(options);
    int port = server.bind();
    std::string shownHost = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::string address = "http://" + shownHost + ":" + std::to_string(port) + "/";
    if (!loopback(options.host))
        std::cerr << "tesselwright: warning: serving on " << options.host
                  << ", not only this machine: anyone who can reach it can run the plug-in here\n";
    std::cout << "The playground is at " << address << " (Ctrl-C stops it)" << std::endl;
    if (open)
        openBrowser(address);

    std::thread waiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.serve();
    // The server may also have stopped by itself (its socket failed): wake the waiter so it can end.
    if (waiter.joinable()) {
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    }
    std::cout << "The playground stopped: every session was cancelled." << std::endl;
}

#endif

}  // namespace

void addServeCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand(
        "serve",
        "Opens the playground: the settings dialog in a web browser, operated with the mouse, with the "
        "document beside it (Linux only).");
#ifdef TESSELWRIGHT_HAVE_PLAYGROUND
    auto options = std::make_shared<simhost::playground::ServerOptions>();
    auto open = std::make_shared<bool>(false);
    command->add_option("--port", options->port, "The port to serve on (0 picks a free one)")
        ->type_name("N")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    command
        ->add_option("--host", options->host,
                     "The address to serve on; anything but this machine's own (127.0.0.1) lets others in")
        ->type_name("ADDR")
        ->capture_default_str();
    addPluginOption(*command, options->plugin);
    command->add_flag("--open", *open, "Opens the page in the desktop's web browser");
    auto document = std::make_shared<DocumentOptions>();
    addDocumentOptions(*command, *document);
    command->callback([options, document, open] { serve(*options, *document, *open); });

    // The worker of one browser session, started by the server; speaks the playground's line protocol on
    // its standard input and output.
    auto worker = std::make_shared<simhost::playground::WorkerOptions>();
    CLI::App* session = app.add_subcommand("session", "");
    session->group("");  // started by `serve`, not by people
    addPluginOption(*session, worker->plugin);
    session->add_option("--seed", worker->seed)->type_name("SEED");
    auto sessionDocument = std::make_shared<DocumentOptions>();
    addDocumentOptions(*session, *sessionDocument);
    worker->loadDocument = [sessionDocument](simhost::Host& host) { loadDocument(host, *sessionDocument); };
    session->callback([worker] {
        // The server ends its sessions itself (with Cancel) when Ctrl-C reaches the whole process group.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
        setExitCode(simhost::playground::runSessionWorker(*worker, std::cin, std::cout));
    });
#else
    command->allow_extras();
    command->callback(
        [] { throw simhost::HostError("serve is not available in this build: the playground runs on Linux"); });
#endif
}

}  // namespace tesselwright_cli
