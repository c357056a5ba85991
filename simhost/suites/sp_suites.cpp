// The suites of the plug-in architecture itself: the basic suite every message carries (acquiring and
// releasing the others), memory blocks and plug-in access.
#include <cstring>
#include <new>
#include <string>

#include "core/host_memory.hpp"
#include "core/ledger.hpp"
#include "core/run_record.hpp"
#include "core/suite_registry.hpp"
#include "suite_call.hpp"
#include "suites.hpp"

namespace simhost {

namespace {

ASErr HOSTAPI AcquireSuite(const char* name, int32_t version, const void** suite) {
    SuiteContext& context = suiteContext();
    if (ASErr fault = recordCall("SPBasicSuite.AcquireSuite",
                                 std::string(name ? name : "(null)") + ", " + std::to_string(version)))
        return fault;
    // The registry decides success and fills the suite pointer; a null name is journaled as
    // "(null)" and passed on unchanged.
    return context.suites.acquire(name, version, suite);
}

ASErr HOSTAPI ReleaseSuite(const char* name, int32_t version) {
    SuiteContext& context = suiteContext();
    if (ASErr fault = recordCall("SPBasicSuite.ReleaseSuite",
                                 std::string(name ? name : "(null)") + ", " + std::to_string(version)))
        return fault;
    // Release is left entirely to the registry, which sees the same name and version the plug-in
    // acquired with.
    return context.suites.release(name, version);
}

ASBoolean HOSTAPI IsEqual(const char* token1, const char* token2) {
    // The boolean result cannot carry a fault code, so the journal result is ignored.
    recordCall("SPBasicSuite.IsEqual",
               std::string(token1 ? token1 : "(null)") + ", " + (token2 ? token2 : "(null)"));
    // A null token never equals anything, not even another null.
    if (token1 == nullptr || token2 == nullptr)
        return kASFalse;
    return std::strcmp(token1, token2) == 0 ? kASTrue : kASFalse;
}

const SPBasicSuite kBasicSuite = {AcquireSuite, ReleaseSuite, IsEqual};

// The one ledger kind shared by allocation, the ownership check and freeing, so the three must use
// the same text.
constexpr const char* kBlockKind = "block";

ASErr HOSTAPI AllocateBlock(size_t size, const char* debugLabel, void** block) {
    SuiteContext& context = suiteContext();
    std::string label = debugLabel ? debugLabel : "(null)";
    if (ASErr fault = recordCall("SPBlocksSuite.AllocateBlock", std::to_string(size) + ", " + label))
        return fault;
    if (block == nullptr) {
        context.ledger.violation("SPBlocksSuite.AllocateBlock: null address for the block");
        return kBadParameterErr;
    }
    try {
        *block = context.memory.allocateBlock(size);
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryErr;
    }
    // Ownership is entered in the ledger only after the allocation succeeded, so a failed
    // allocation leaves nothing to free.
    context.ledger.take(kBlockKind, *block);
    return kNoErr;
}

ASErr HOSTAPI FreeBlock(void* block) {
    SuiteContext& context = suiteContext();
    if (ASErr fault = recordCall("SPBlocksSuite.FreeBlock", addressText(block)))
        return fault;
    // The ledger check runs first and reports its own fault; the memory test catches a pointer the
    // ledger accepts but the memory never handed out as a block.
    if (!context.ledger.check(kBlockKind, block, "SPBlocksSuite.FreeBlock") || !context.memory.isBlock(block))
        return kBadParameterErr;
    // The memory is freed before the ledger entry is given back.
    context.memory.freeBlock(block);
    context.ledger.give(kBlockKind, block);
    return kNoErr;
}

constexpr SPBlocksSuite kBlocksSuite = {AllocateBlock, FreeBlock};

// The plug-in acquires it with the others and calls nothing in it.
constexpr SPAccessSuite kAccessSuite = {nullptr};

}  // namespace

// The basic suite is handed out directly rather than through registerSpSuites, which registers
// only the blocks and access suites.
const SPBasicSuite* basicSuite() {
    return &kBasicSuite;
}

void registerSpSuites(SuiteRegistry& registry) {
    registry.add(kSPBlocksSuite, kSPBlocksSuiteVersion, &kBlocksSuite);
    registry.add(kSPAccessSuite, kSPAccessSuiteVersion, &kAccessSuite);
}

}  // namespace simhost
