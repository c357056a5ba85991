/*
 * Builds the host's parts and registers each suite group. It routes every message to the plug-in's
 * entry point through send, which fills in the message header, tracks nesting depth and logs the
 * call with its result. Filter messages also carry the parameters handle the host keeps between
 * calls. The suite context is installed in the constructor and cleared in the destructor, but only
 * if it still points at this host.
 */
#include "host.hpp"

#include <cstring>

#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "loader/plugin_module.hpp"
#include "resources/resource_set.hpp"
#include "suites/suites.hpp"

namespace simhost {

Host::Host()
    : document_(std::make_unique<Document>(sampleDocument())),
      dialogs_(std::make_unique<DialogToolkit>(
          DialogSurroundings{.record = record_,
                             .random = random_,
                             .views = document_->views(),
                             .pluginTemplate = [this](int32_t id) -> const DialogTemplate* {
                                 // The template is looked up at call time, so a plug-in loaded
                                 // after construction is still found; with none loaded, there is
                                 // no template.
                                 return plugin_ ? plugin_->resources().dialog(id) : nullptr;
                             }})),
      context_{.journal = journal_,
               .faults = faults_,
               .ledger = ledger_,
               .memory = memory_,
               .random = random_,
               .suites = suites_,
               .record = record_,
               .document = *document_,
               .dialogs = *dialogs_,
               .filters = filters_,
               .stringOverrides = stringOverrides_,
               .pluginRef = pluginRef(),
               .plugin = nullptr} {
    setSuiteContext(&context_);
    registerSpSuites(suites_);
    registerServiceSuites(suites_);
    registerDocumentSuites(suites_);
    registerStyleSuites(suites_);
    registerAdmSuites(suites_);
}

Host::~Host() {
    // A host made later may own the suite context now; only this host's own context is cleared.
    if (hasSuiteContext() && &suiteContext() == &context_)
        setSuiteContext(nullptr);
}

void Host::loadPlugin(const std::filesystem::path& file) {
    plugin_ = PluginModule::load(file);
    // If load throws, plugin_ and the context's pointer both stay as they were.
    context_.plugin = plugin_.get();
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
    ASErr result = send(kCallerAIFilter, selector, message.d);
    // The host keeps whatever handle the plug-in made for the filter.
    if (message.parameters != parameters_) {
        // A non-null handle must come from host memory; a foreign one is recorded as a violation
        // and still kept.
        if (message.parameters != nullptr && !memory_.isHandle(message.parameters))
            ledger_.violation("the plug-in returned a parameters handle the host never made");
        parameters_ = message.parameters;
    }
    return result;
}

ASErr Host::send(const char* caller, const char* selector, SPMessageData& message) {
    // plugin() throws HostError when nothing is loaded, before depth or history change.
    PluginMainProc entry = plugin().entry();
    message.SPCheck = kSPValidSPMessageData;
    message.self = pluginRef();
    message.globals = globals_;
    message.basic = const_cast<SPBasicSuite*>(basicSuite());

    // Undo takes the document back to where it stood when the outermost message began.
    if (depth_ == 0)
        document_->beginMessage();
    ++depth_;
    // The record's index is kept rather than a reference, because a nested send may grow messages_
    // and move its entries.
    std::size_t record = messages_.size();
    messages_.push_back({caller, selector, kNoErr});
    ASErr result = entry(caller, selector, &message);
    --depth_;
    messages_[record].result = result;
    // Whatever the plug-in stored in globals is handed back with the next message.
    globals_ = message.globals;
    return result;
}

void Host::forgetHistory() {
    messages_.clear();
    record_.forgetShown();
    dialogs_->forgetNotices();
}

}  // namespace simhost
