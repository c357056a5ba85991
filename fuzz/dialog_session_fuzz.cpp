// Fuzz target: a parameter record × a stream of host random numbers × a script of user actions, through the
// whole dialog flow of the built plug-in (Startup, the record's words overwritten, Get Parameters with the
// actions and OK, Go, Shutdown). A crash, a sanitizer's report, a bad handle given to the host or anything
// held after Shutdown is a finding.
//
// Run it with -detect_leaks=0. The plug-in takes every byte it uses from the host, and what it still holds
// after Shutdown (blocks, suites, memory handles) is checked here; LeakSanitizer would only see the host's
// session, which keeps state between inputs on purpose, and its scan after each input cost more than the input.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "dialog/user.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"

namespace {

constexpr std::size_t kRecordBytes = simhost::kParameterWords * 4;
constexpr std::size_t kRandomValues = 64;

// The actions a byte of the script picks from: every page, items of every kind, drags, presets, moves.
std::vector<simhost::UserAction> actionMenu() {
    using A = simhost::UserAction;
    std::vector<A> menu;
    for (const char* page : {"Front", "Behind", "Size", "Tweak", "Settings"})
        menu.push_back(A::page(page));
    for (int item : {3, 54, 62, 50, 58, 51, 59, 57, 65, 56, 64, 55, 63, 52, 60, 53, 61, 66, 68, 67, 69, 70, 71}) {
        menu.push_back(A::tick(item, true));
        menu.push_back(A::tick(item, false));
    }
    for (int item : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 45})
        for (const char* value : {"-1e9", "0", "1", "37.5", "1e9"})
            menu.push_back(A::type(item, value));
    for (int item : {90, 91, 93, 94, 95, 96})
        for (int position : {0, 1, 2, 5, 9, 13, 16})
            menu.push_back(A::chooseIndex(item, position));
    for (int item = 160; item <= 167; ++item)
        for (ADMPoint point : {ADMPoint{0, 0}, ADMPoint{400, 300}, ADMPoint{-30000, 30000}, ADMPoint{799, 1}})
            menu.push_back(A::drag(item, point));
    menu.push_back(A::press(80));
    menu.push_back(A::press(81));
    menu.push_back(A::move(25, -10));
    return menu;
}

// The user can operate only visible, enabled items; others are skipped rather than ending the session.
simhost::UserAction ifOperable(const simhost::UserAction& action) {
    return simhost::UserAction::runWithToolkit([action](simhost::Dialog& dialog, simhost::DialogToolkit& toolkit) {
        if (action.kind != simhost::UserAction::Kind::Page && action.kind != simhost::UserAction::Kind::Move &&
            action.kind != simhost::UserAction::Kind::Press) {
            const simhost::Item* item = dialog.item(action.item);
            if (item == nullptr || !item->visible || !item->enabled)
                return;
        }
        try {
            action.perform(dialog, toolkit);
        } catch (const simhost::HostError&) {
            // A page or button the record hid: the user moves on.
        }
    });
}

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

}  // namespace

// The plug-in stays mapped for the whole fuzzing run, as a host keeps a plug-in loaded between documents:
// libFuzzer reads the coverage counters of every module it has seen after each input, and a library
// unloaded when an input's host ends would leave it reading unmapped memory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (dlopen(TESSELWRIGHT_FUZZ_PLUGIN, RTLD_NOW | RTLD_NODELETE) == nullptr) {
        std::fprintf(stderr, "dialog_session_fuzz: cannot load %s: %s\n", TESSELWRIGHT_FUZZ_PLUGIN, dlerror());
        std::exit(1);
    }
    return 0;
}

namespace {

// One host for the whole run, as a person runs the filter again and again in one session of the host: the
// plug-in loaded and its resources read once, the record made once and kept by the host between runs. Each
// input starts from the same document and nothing of the run before (a fresh host per input spent most of
// its time loading, and the fuzzer ran a hundred inputs a second).
struct Session {
    simhost::Host host;
    simhost::Document document;

    Session() {
        // The checks read the ledger and the memory handles, never the journal.
        host.journal().keep(false);
        host.loadPlugin(TESSELWRIGHT_FUZZ_PLUGIN);
        document = host.document();
        if (host.startup() != kNoErr)
            finding("Startup failed on a host that fails nothing");
        host.dialogs().script(simhost::product::kSettingsDialogName, {simhost::UserAction::cancel()});
        host.getParameters();
        if (host.parameters() == nullptr)
            finding("no parameter record was made");
        host.shutdown();
        forget();
    }

    void forget() {
        host.document() = document;
        host.ledger().clear();
        host.forgetHistory();
        host.filters().clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::vector<simhost::UserAction> menu = actionMenu();
    static Session session;
    if (size < kRecordBytes)
        return 0;
    simhost::Host& host = session.host;

    std::vector<float> numbers;
    std::size_t at = kRecordBytes;
    for (std::size_t i = 0; i < kRandomValues; ++i) {
        uint16_t bits =
            at + 1 < size ? static_cast<uint16_t>(data[at] | data[at + 1] << 8) : static_cast<uint16_t>(i * 977);
        at += 2;
        numbers.push_back(static_cast<float>(bits) / 65536.0f);
    }
    // A plug-in that draws more than the stream holds gets 0 for every later draw.
    std::vector<simhost::UserAction> actions;
    for (; at < size && actions.size() < 48; ++at)
        actions.push_back(ifOperable(menu[data[at] % menu.size()]));
    actions.push_back(simhost::UserAction::ok());

    if (host.startup() != kNoErr)
        finding("Startup failed on a host that fails nothing");
    std::memcpy(*host.parameters(), data, kRecordBytes);
    host.random().script(numbers);
    host.dialogs().script(simhost::product::kSettingsDialogName, actions);
    if (host.getParameters() == kNoErr)
        host.go();
    host.shutdown();

    if (!host.ledger().violations().empty())
        finding("the host was given a bad handle: " + host.ledger().violations().front());
    for (const auto& [kind, count] : host.ledger().outstanding())
        finding("after Shutdown the plug-in still holds " + std::to_string(count) + " " + kind);
    // The host keeps the record's handle; the plug-in has no way to give any other back.
    if (host.memory().handleCount() != 1)
        finding("after Shutdown the host holds " + std::to_string(host.memory().handleCount()) +
                " memory handles where it keeps only the record");
    session.forget();
    return 0;
}
