#include "shell/filter_registration.h"
#include "shell/plugin_main.h"
#include "shell/suite_bracket.h"
#include "shell/suite_table.h"

PluginGlobals* gGlobals = nullptr;

/* A host that sends "Startup" again without a "Shutdown" between would lose the first block for the rest of
 * the session if a second were allocated: the block already held is kept, and only a filter that is not yet
 * registered is registered again. */
ASErr Startup(SPMessageData* message) {
    if (gGlobals != nullptr)
        return gGlobals->filterCount > 0 ? kNoErr : RegisterFilters(message);
    void* block = nullptr;
    ASErr error = sSPBlocks->AllocateBlock(sizeof(PluginGlobals), "globals", &block);
    if (error != kNoErr)
        return error;
    /* Registration writes into the block; a host that reports success without one has none to give. */
    if (block == nullptr)
        return kOutOfMemoryErr;
    gGlobals = static_cast<PluginGlobals*>(block);
    /* A registration that fails half-way must not leave the count saying a filter is registered. */
    gGlobals->filterHandle = nullptr;
    gGlobals->filterCount = 0;
    return RegisterFilters(message);
}

/* The SP Blocks Suite is acquired once more on its own, so the block can be freed with a suite reference
 * of this call's making whatever the bracket holds. */
ASErr Shutdown(SPMessageData* message) {
    const void** blocks = reinterpret_cast<const void**>(&sSPBlocks);
    ASErr error = message->basic->AcquireSuite(kSPBlocksSuite, kSPBlocksSuiteVersion, blocks);
    if (error == kNoErr) {
        /* A "Shutdown" without a "Startup" has no block to free. */
        if (gGlobals != nullptr)
            sSPBlocks->FreeBlock(gGlobals);
        gGlobals = nullptr;
        message->basic->ReleaseSuite(kSPBlocksSuite, kSPBlocksSuiteVersion);
    }
    message->globals = nullptr;
    return error;
}

ASErr Unload(SPMessageData* message) {
    message->globals = gGlobals;
    return kNoErr;
}

ASErr Reload(SPMessageData* message) {
    gGlobals = static_cast<PluginGlobals*>(message->globals);
    ResetSuiteNesting();
    return kNoErr;
}
