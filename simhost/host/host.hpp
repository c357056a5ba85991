#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/faults.hpp"
#include "core/host_memory.hpp"
#include "core/journal.hpp"
#include "core/ledger.hpp"
#include "core/random_source.hpp"
#include "core/run_record.hpp"
#include "core/suite_registry.hpp"
#include "hostapi/hostapi.h"
#include "suites/suite_context.hpp"

namespace simhost {

class Document;
class DialogToolkit;
class PluginModule;

// One message sent to the plug-in and what it answered.
struct MessageRecord {
    std::string caller;
    std::string selector;
    ASErr result = kNoErr;
};

// The stand-in host: one in-memory document, the dialog toolkit, and every suite the plug-in acquires, put
// together. Suite operations are plain C functions; they reach the parts through the suite context the
// host sets, that of the one host of the process that is alive (tests make one per test).
class Host {
  public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Journal& journal() { return journal_; }
    Ledger& ledger() { return ledger_; }
    FaultInjector& faults() { return faults_; }
    SuiteRegistry& suites() { return suites_; }
    RandomSource& random() { return random_; }
    HostMemory& memory() { return memory_; }
    Document& document() { return *document_; }
    DialogToolkit& dialogs() { return *dialogs_; }

    // Faults of the run besides the plug-in's answers, and what the user was shown (see RunRecord).
    RunRecord& record() { return record_; }
    void fail(std::string message) { record_.fail(std::move(message)); }
    const std::vector<std::string>& failures() const { return record_.failures(); }
    void show(ShownDialog dialog) { record_.show(std::move(dialog)); }
    const std::vector<ShownDialog>& shown() const { return record_.shown(); }

    // The plug-in and the messages it is sent.
    void loadPlugin(const std::filesystem::path& file);  // throws HostError
    bool pluginLoaded() const { return plugin_ != nullptr; }
    PluginModule& plugin();
    SPPluginRef pluginRef() const { return reinterpret_cast<SPPluginRef>(const_cast<Host*>(this)); }

    ASErr startup() { return sendPlain(kSPInterfaceCaller, kSPInterfaceStartupSelector); }
    ASErr shutdown() { return sendPlain(kSPInterfaceCaller, kSPInterfaceShutdownSelector); }
    ASErr about() { return sendPlain(kSPInterfaceCaller, kSPInterfaceAboutSelector); }
    ASErr unload() { return sendPlain(kSPAccessCaller, kSPAccessUnloadSelector); }
    ASErr reload() { return sendPlain(kSPAccessCaller, kSPAccessReloadSelector); }
    // "AI Filter" messages for the registered filter, with the parameters handle the host keeps for it.
    ASErr getParameters() { return sendFilter(kSelectorAIGetParameters); }
    ASErr go() { return sendFilter(kSelectorAIGoFilter); }

    ASErr sendPlain(const char* caller, const char* selector);
    ASErr sendFilter(const char* selector, AIFilterHandle filter = nullptr);  // null: the registered one
    // Sends any message record; `message` must start with SPMessageData, which is filled in here.
    ASErr send(const char* caller, const char* selector, SPMessageData& message);

    // State the host keeps for the plug-in between messages.
    void* globals() const { return globals_; }
    AIFilterParameters& parameters() { return parameters_; }
    std::vector<RegisteredFilter>& filters() { return filters_; }
    const std::vector<MessageRecord>& messages() const { return messages_; }
    // Forgets the messages sent, the dialogs shown and the toolkit's notices so far; a host that runs for long
    // (the validator's endurance cycles) keeps only what it still needs.
    void forgetHistory();
    // Texts that replace entries of the plug-in's string lists, by string id (tests vary the lists with
    // them; an empty text stands for a missing entry).
    std::map<int32_t, std::string>& stringOverrides() { return stringOverrides_; }
    // How many messages are being handled right now (more than 1 inside a nested call).
    int messageDepth() const { return depth_; }

  private:
    Journal journal_;
    Ledger ledger_;
    FaultInjector faults_;
    SuiteRegistry suites_{faults_, ledger_};
    RandomSource random_;
    HostMemory memory_;
    RunRecord record_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<DialogToolkit> dialogs_;
    std::unique_ptr<PluginModule> plugin_;

    void* globals_ = nullptr;
    AIFilterParameters parameters_ = nullptr;
    std::vector<RegisteredFilter> filters_;
    std::vector<MessageRecord> messages_;
    std::map<int32_t, std::string> stringOverrides_;
    int depth_ = 0;
    // Made last: it refers to the parts above.
    SuiteContext context_;
};

}  // namespace simhost
