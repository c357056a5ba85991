/*
 * Drives the plug-in's lifecycle messages (startup, unload, reload, about, getParameters, go and
 * shutdown) through the ShellTest fixture, then checks the host's journal, ledger, globals field
 * and shown dialogs. The globals block is allocated at startup, reaches the host only through
 * unload, comes back at reload and is freed at shutdown. Fault injection makes single calls fail,
 * such as an allocation, a filter registration or one acquisition by its count, and the tests
 * check what stays held and which dialog is shown. Other tests run scripted UserAction::run steps
 * inside a modal dialog to send messages from within an outer call, then check that suites are
 * shared and all released.
 */
#include <string>
#include <vector>

#include "shell_fixture.hpp"

namespace shell_tests {
namespace {

using simhost::UserAction;

TEST_F(ShellTest, UnloadBeforeStartupHandsOverANullGlobalsPointerWithoutAnySuite) {
    // Unload with no prior startup still succeeds. It hands over a null globals pointer and
    // acquires no suite.
    EXPECT_EQ(host->unload(), kNoErr);
    EXPECT_EQ(host->globals(), nullptr);
    EXPECT_EQ(journal().count(kAcquire), 0u);
    EXPECT_TRUE(host->shown().empty());
}

TEST_F(ShellTest, StartupAllocatesTheGlobalsBlockThroughTheHost) {
    start();
    EXPECT_EQ(journal().count("SPBlocksSuite.AllocateBlock"), 1u);
    EXPECT_EQ(host->ledger().outstanding("block"), 1u);
    // The block reaches the host only at "Unload".
    EXPECT_EQ(host->globals(), nullptr);
    // globalsAfterUnload sends unload and reads the block as GlobalsView: the filter handle first,
    // then the count.
    GlobalsView globals = globalsAfterUnload();
    ASSERT_EQ(host->filters().size(), 1u);
    EXPECT_EQ(globals.filterHandle, host->filters().front().handle);
    EXPECT_EQ(globals.filterCount, 1);
}

TEST_F(ShellTest, ReloadAfterUnloadKeepsTheGlobalsSoOurFilterIsStillRecognised) {
    start();
    ASSERT_EQ(host->unload(), kNoErr);
    void* handedOver = host->globals();
    ASSERT_NE(handedOver, nullptr);
    ASSERT_EQ(host->reload(), kNoErr);

    journal().clear();
    EXPECT_EQ(host->getParameters(), kNoErr);
    // A dialog named after the filter is shown, so after reload the plug-in still finds its filter
    // through the block handed back.
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Vrom_Tesselwright"});
    ASSERT_EQ(host->unload(), kNoErr);
    // The next unload hands over the same pointer, so reload did not allocate a new block.
    EXPECT_EQ(host->globals(), handedOver);
}

TEST_F(ShellTest, ShutdownFreesTheGlobalsAndLeavesTheHostHoldingNothing) {
    start();
    host->about();
    host->getParameters();
    host->go();
    ASSERT_EQ(host->unload(), kNoErr);
    ASSERT_EQ(host->reload(), kNoErr);

    EXPECT_EQ(host->shutdown(), kNoErr);
    EXPECT_EQ(host->globals(), nullptr);
    // The ledger must be empty after shutdown. If it is not, the message names the first thing
    // still held.
    EXPECT_TRUE(host->ledger().empty()) << "still held: " << host->ledger().outstanding().begin()->first;
    EXPECT_TRUE(host->ledger().violations().empty());
    EXPECT_EQ(host->memory().blockCount(), 0u);
    // Shutdown takes the blocks suite once more for itself, inside the bracket.
    EXPECT_EQ(journal().count("SPBlocksSuite.FreeBlock"), 1u);
    // The plug-in no longer hands over a block.
    ASSERT_EQ(host->unload(), kNoErr);
    EXPECT_EQ(host->globals(), nullptr);
}

TEST_F(ShellTest, AFailedReacquisitionAtShutdownKeepsTheBlockButClearsTheHostsField) {
    start();
    ASSERT_EQ(host->unload(), kNoErr);
    ASSERT_EQ(host->reload(), kNoErr);
    ASSERT_NE(host->globals(), nullptr);
    // The bracket's 29 acquisitions succeed; the thirtieth, Shutdown's own, fails.
    host->faults().failCall(kAcquire, 30, 271);

    // Shutdown returns the injected code unchanged.
    EXPECT_EQ(host->shutdown(), 271);
    EXPECT_EQ(host->globals(), nullptr);
    // The block stays counted as held because FreeBlock is never reached, yet the host's globals
    // field is cleared and every suite is released.
    EXPECT_EQ(host->ledger().outstanding("block"), 1u);
    EXPECT_EQ(journal().count("SPBlocksSuite.FreeBlock"), 0u);
    EXPECT_NE(shown("Error Dialog"), nullptr);
    EXPECT_EQ(host->ledger().outstanding("suite"), 0u);
}

TEST_F(ShellTest, AFailedAllocationAtStartupIsReportedAndRegistersNothing) {
    host->faults().failCall("SPBlocksSuite.AllocateBlock", 1, -108);
    // The first allocation fails, so startup returns the injected code. No filter is added, and
    // only the error dialog is shown.
    EXPECT_EQ(host->startup(), -108);
    EXPECT_EQ(journal().count("AIFilterSuite.AddFilter"), 0u);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Error Dialog"});
    EXPECT_EQ(host->ledger().outstanding("suite"), 0u);
}

// A host that sends "Startup" twice must not lose the first globals block for the rest of the session.
TEST_F(ShellTest, ASecondStartupKeepsTheFirstBlockAndItsFilter) {
    start();
    // The second startup succeeds without a second allocation or a second filter, and shutdown
    // still leaves the ledger empty.
    EXPECT_EQ(host->startup(), kNoErr);
    EXPECT_EQ(journal().count("SPBlocksSuite.AllocateBlock"), 1u);
    EXPECT_EQ(host->filters().size(), 1u);
    EXPECT_EQ(host->ledger().outstanding("block"), 1u);
    EXPECT_EQ(host->shutdown(), kNoErr);
    EXPECT_TRUE(host->ledger().empty());
}

// After a registration that failed half-way, a second Startup registers on the block it already has.
TEST_F(ShellTest, ASecondStartupAfterAFailedRegistrationRegistersOnTheSameBlock) {
    host->faults().failCall("AIFilterSuite.AddFilter", 1, 9);
    // The first AddFilter fails with code 9 after the block was allocated. The second startup
    // succeeds using that same block.
    EXPECT_EQ(host->startup(), 9);
    EXPECT_EQ(host->startup(), kNoErr);
    EXPECT_EQ(journal().count("SPBlocksSuite.AllocateBlock"), 1u);
    EXPECT_EQ(host->filters().size(), 1u);
    EXPECT_EQ(host->shutdown(), kNoErr);
    EXPECT_TRUE(host->ledger().empty());
}

TEST_F(ShellTest, ACallInsideAModalDialogReusesTheSuitesHeld) {
    start();
    journal().clear();
    ASErr inner = -1;
    host->dialogs().script("About Dialog", {UserAction::run([&](simhost::Dialog&) {
                                                // This message is sent from inside the About dialog,
                                                // while the outer about call is still running.
                                                inner = host->sendPlain("AI Menu", "AI Update");
                                                // Still held for the outer call.
                                                EXPECT_EQ(host->ledger().outstanding("suite"), 29u);
                                            }),
                                            UserAction::ok()});
    EXPECT_EQ(host->about(), kNoErr);
    EXPECT_EQ(inner, kNoErr);
    EXPECT_EQ(host->messageDepth(), 0);
    // Only 29 acquisitions and 29 releases are journaled in all, so the inner call used the outer
    // call's suites instead of acquiring its own.
    EXPECT_EQ(journal().count(kAcquire), 29u);
    EXPECT_EQ(journal().count(kRelease), 29u);
    EXPECT_EQ(host->ledger().outstanding("suite"), 0u);
    const simhost::ShownDialog* about = shown("About Dialog");
    ASSERT_NE(about, nullptr);
    // UserAction::ok closes the dialog with kADMDefaultItemID as its result.
    EXPECT_EQ(about->result, kADMDefaultItemID);
    EXPECT_TRUE(host->failures().empty());
}

TEST_F(ShellTest, ANestedFailureShowsItsErrorDialogInsideTheOuterDialog) {
    start();
    ASErr inner = kNoErr;
    host->dialogs().script(
        "About Dialog", {UserAction::run([&](simhost::Dialog&) { inner = host->sendPlain("AI Menu", "AI Go"); })});
    EXPECT_EQ(host->about(), kNoErr);
    EXPECT_EQ(inner, kBadSelectorErr);
    // The inner dialog closes first.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Error Dialog", "About Dialog"}));
    EXPECT_EQ(host->ledger().outstanding("suite"), 0u);
}

TEST_F(ShellTest, AReloadFromInsideACallDoesNotLeaveLaterCallsWithoutSuites) {
    start();
    host->dialogs().script("About Dialog", {UserAction::run([&](simhost::Dialog&) {
                               // The plug-in is unloaded and reloaded while the about call still
                               // holds its suites.
                               host->unload();
                               host->reload();
                           })});
    EXPECT_EQ(host->about(), kNoErr);
    journal().clear();
    // The next call acquires its suites again and can use them.
    EXPECT_EQ(host->sendPlain("AI Menu", "AI Go"), kBadSelectorErr);
    EXPECT_EQ(journal().count(kAcquire), 29u);
    // Item 3 of the error dialog holds the text shown for kBadSelectorErr.
    EXPECT_EQ(itemText("Error Dialog", 3), "!sel");
}

TEST_F(ShellTest, TheAboutBoxClosesWithItsOkButton) {
    start();
    // Pressing item 1 closes the dialog, which then reports 1 as its result.
    host->dialogs().script("About Dialog", {UserAction::press(1)});
    EXPECT_EQ(host->about(), kNoErr);
    const simhost::ShownDialog* about = shown("About Dialog");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->resourceId, 16050);
    EXPECT_EQ(about->result, 1);
    const simhost::Dialog* dialog = host->dialogs().last("About Dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->item(1), nullptr);
    // Item 1 has a notify procedure set.
    EXPECT_NE(dialog->item(1)->notifyProc, nullptr);
}

}  // namespace
}  // namespace shell_tests
