/*
 * Implements the host object that the plug-in's calls and messages pass through. The constructor
 * registers every group of suites and makes the new host the current one, which the plain C suite
 * functions reach through Host::current(). Each suite call goes through enter, which journals the
 * call and then asks fault injection for a code. Messages reach the plug-in through send, which
 * fills in the SPMessageData header, counts nesting so that the document marks an undo point only
 * for the outermost message, records each message with its result, and keeps the globals the
 * plug-in hands back. sendFilter adds the filter handle and the parameters handle that the host
 * keeps between messages.
 */
#include "host.hpp"

#include <cstring>

#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "host_error.hpp"
#include "loader/plugin_module.hpp"
#include "suites/suites.hpp"

namespace simhost {

namespace {
// The most recently constructed host: a second host replaces it, and the check in the destructor
// leaves it in place when an older host dies.
Host* g_current = nullptr;
}

Host::Host() : document_(std::make_unique<Document>()), dialogs_(std::make_unique<DialogToolkit>()) {
    g_current = this;
    registerArchitectureSuites(suites_);
    registerServiceSuites(suites_);
    registerDocumentSuites(suites_);
    registerToolkitSuites(suites_);
}

Host::~Host() {
    if (g_current == this)
        g_current = nullptr;
}

Host& Host::current() {
    if (g_current == nullptr)
        throw HostError("no stand-in host is running");
    return *g_current;
}

bool Host::exists() {
    return g_current != nullptr;
}

ASErr Host::enter(std::string_view operation, std::string arguments) {
    journal_.record(operation, std::move(arguments));
    // Journaling comes before the fault check, so a call that is made to fail still shows in the
    // journal and counts toward its fault's nth call.
    return faults_.onCall(operation).value_or(kNoErr);
}

void Host::loadPlugin(const std::filesystem::path& file) {
    plugin_ = PluginModule::load(file);
}

PluginModule& Host::plugin() {
    if (!plugin_)
        throw HostError("no plug-in is loaded");
    return *plugin_;
}

ASErr Host::sendPlain(const char* caller, const char* selector) {
    SPMessageData message{};
    return send(caller, selector, message);
}

ASErr Host::sendFilter(const char* selector, AIFilterHandle filter) {
    AIFilterMessage message{};
    // The plug-in's latest registration: after a Shutdown and a new Startup the earlier ones are gone.
    if (filter == nullptr && !filters_.empty())
        filter = filters_.back().handle;
    message.filter = filter;
    message.parameters = parameters_;
    // message.d is the SPMessageData at the head of the filter message, so send fills in its
    // common fields.
    ASErr result = send(kCallerAIFilter, selector, message.d);
    // The host keeps whatever handle the plug-in made for the filter.
    if (message.parameters != parameters_) {
        // A null handle is accepted; any other handle must come from HostMemory, or it is recorded
        // as a violation but still kept.
        if (message.parameters != nullptr && !memory_.isHandle(message.parameters))
            ledger_.violation("the plug-in returned a parameters handle the host never made");
        parameters_ = message.parameters;
    }
    return result;
}

ASErr Host::send(const char* caller, const char* selector, SPMessageData& message) {
    PluginMainProc entry = plugin().entry();
    message.SPCheck = kSPValidSPMessageData;
    message.self = pluginRef();
    message.globals = globals_;
    message.basic = const_cast<SPBasicSuite*>(basicSuite());

    // Undo takes the document back to where it stood when the outermost message began.
    if (depth_ == 0)
        document_->beginMessage();
    ++depth_;
    // An index, not a reference: a nested send pushes onto messages_ and may reallocate it before
    // this message's result is stored.
    std::size_t record = messages_.size();
    messages_.push_back({caller, selector, kNoErr});
    ASErr result = entry(caller, selector, &message);
    --depth_;
    messages_[record].result = result;
    // The plug-in may replace its globals in any message; the next message hands it whatever it
    // left here.
    globals_ = message.globals;
    return result;
}

void Host::forgetHistory() {
    messages_.clear();
    shown_.clear();
    dialogs_->forgetNotices();
}

}  // namespace simhost
