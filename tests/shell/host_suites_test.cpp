// The host's architecture and service suites, called directly as a plug-in would, without a plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host.hpp"

namespace {

// Each test gets its own Host, so journal entries, ledger counts and faults from one test never
// carry into another.
class HostSuitesTest : public ::testing::Test {
  protected:
    template <class Suite>
    const Suite* acquire(const char* name, int32_t version) {
        const void* suite = nullptr;
        EXPECT_EQ(host.suites().acquire(name, version, &suite), kNoErr) << name;
        return static_cast<const Suite*>(suite);
    }

    // This builds a length-prefixed string: one leading byte holding the size, then the text. For
    // example, "Tesselwright..." gets a first byte of 15. Because the size is cast to char, texts
    // must stay under 256 characters.
    static std::string lengthPrefixed(const std::string& text) {
        return std::string(1, static_cast<char>(text.size())) + text;
    }
    static const unsigned char* bytes(const std::string& text) {
        // This pointer views the string's own storage, so it is valid only while that string lives
        // and is unchanged.
        return reinterpret_cast<const unsigned char*>(text.data());
    }

    simhost::Host host;
};

TEST_F(HostSuitesTest, AllFiveServiceSuitesAndTheArchitectureSuitesAreProvided) {
    EXPECT_TRUE(host.suites().provides("SP Blocks Suite", 2));
    EXPECT_TRUE(host.suites().provides("SP Access Suite", 3));
    EXPECT_TRUE(host.suites().provides("AI MdMemory Suite", 1));
    EXPECT_TRUE(host.suites().provides("AI User Suite", 5));
    EXPECT_TRUE(host.suites().provides("AI Menu Suite", 7));
    EXPECT_TRUE(host.suites().provides("AI Filter Suite", 2));
    EXPECT_TRUE(host.suites().provides("ADM Basic Suite", 2));
    // provides matches the exact version: the ADM Basic Suite is offered at 2 but not at 3.
    EXPECT_FALSE(host.suites().provides("ADM Basic Suite", 3));
}

TEST_F(HostSuitesTest, BlocksAreCountedAndAForeignBlockIsRefused) {
    auto* blocks = acquire<SPBlocksSuite>(kSPBlocksSuite, 2);
    void* block = nullptr;
    // The journal records this call's arguments as "12, globals": the size, then the name.
    ASSERT_EQ(blocks->AllocateBlock(12, "globals", &block), kNoErr);
    ASSERT_NE(block, nullptr);
    // A new block starts with kFreshByte, so memory the plug-in never wrote can be recognised.
    EXPECT_EQ(static_cast<unsigned char*>(block)[0], simhost::HostMemory::kFreshByte);
    EXPECT_EQ(host.ledger().outstanding("block"), 1u);
    EXPECT_EQ(host.journal().entries().back().arguments, "12, globals");

    int local = 0;
    // A pointer the host never handed out, here a stack variable, is refused with kBadParameterErr
    // and logged as one ledger violation instead of being freed.
    EXPECT_EQ(blocks->FreeBlock(&local), kBadParameterErr);
    EXPECT_EQ(host.ledger().violations().size(), 1u);
    EXPECT_EQ(blocks->FreeBlock(block), kNoErr);
    EXPECT_EQ(host.ledger().outstanding("block"), 0u);
    // Freeing the same block twice is refused just like a foreign pointer.
    EXPECT_EQ(blocks->FreeBlock(block), kBadParameterErr);
    EXPECT_EQ(host.memory().blockCount(), 0u);
}

TEST_F(HostSuitesTest, OperationsHonourFaultInjection) {
    auto* blocks = acquire<SPBlocksSuite>(kSPBlocksSuite, 2);
    // Only the second AllocateBlock call fails, with -108. The first succeeds.
    host.faults().failCall("SPBlocksSuite.AllocateBlock", 2, -108);
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(blocks->AllocateBlock(4, "a", &first), kNoErr);
    EXPECT_EQ(blocks->AllocateBlock(4, "b", &second), -108);
    // A failed allocation leaves the out pointer null, and the ledger counts only the block that
    // was really given.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(host.ledger().outstanding("block"), 1u);
    // The first block is freed before the test ends.
    blocks->FreeBlock(first);
}

TEST_F(HostSuitesTest, NewHandlesAreFilledWithTheFreshByte) {
    auto* memory = acquire<AIMdMemorySuite>(kAIMdMemorySuite, 1);
    AIMdMemoryHandle handle = nullptr;
    // The handle is dereferenced to reach its data.
    ASSERT_EQ(memory->MdMemoryNewHandle(248, &handle), kNoErr);
    ASSERT_TRUE(host.memory().isHandle(handle));
    EXPECT_EQ(host.memory().handleSize(handle), 248u);
    // Index 247 is the last of the 248 bytes, so this shows the fill covers the whole handle, not
    // just its start.
    EXPECT_EQ(static_cast<unsigned char*>(*handle)[247], 0xCD);
}

// Strict number reading: the whole text must be a plain decimal.
struct NumberText {
    // The text is read after lengthPrefixed adds its size byte. value matters only when valid is
    // true.
    const char* text;
    bool valid;
    float value;
};

class StringToAIRealTest : public HostSuitesTest, public ::testing::WithParamInterface<NumberText> {};

TEST_P(StringToAIRealTest, ReadsOnlyPlainDecimals) {
    auto* user = acquire<AIUserSuite>(kAIUserSuite, 5);
    const std::string text = lengthPrefixed(GetParam().text);
    // The result is preset to a marker so that a refused read can be shown to leave it unwritten.
    AIReal value = -1234.5f;
    ASErr error = user->StringToAIReal(bytes(text), &value);
    if (GetParam().valid) {
        EXPECT_EQ(error, kNoErr);
        EXPECT_FLOAT_EQ(value, GetParam().value);
    } else {
        EXPECT_NE(error, kNoErr);
        EXPECT_EQ(value, -1234.5f) << "a failed read leaves the result alone";
    }
}

// A leading sign, either + or -, and a leading "." are accepted. An empty text, a bare sign,
// trailing letters, a leading space, an exponent, "nan", a second point and a non-number are all
// refused.
INSTANTIATE_TEST_SUITE_P(Texts, StringToAIRealTest,
                         ::testing::Values(NumberText{"-108", true, -108}, NumberText{"271", true, 271},
                                           NumberText{"70000", true, 70000}, NumberText{"+2.5", true, 2.5f},
                                           NumberText{".5", true, 0.5f}, NumberText{"", false, 0},
                                           NumberText{"-", false, 0}, NumberText{"12abc", false, 0},
                                           NumberText{" 12", false, 0}, NumberText{"1e5", false, 0},
                                           NumberText{"nan", false, 0}, NumberText{"1.2.3", false, 0},
                                           NumberText{"<Others>", false, 0}));

TEST_F(HostSuitesTest, RealsAreWrittenWithTheAskedDecimalsAsLengthPrefixedText) {
    auto* user = acquire<AIUserSuite>(kAIUserSuite, 5);
    unsigned char text[256];
    // The result is written as a size byte followed by the digits, so each check reads text[0]
    // characters starting at text + 1.
    ASSERT_EQ(user->AIRealToString(-108.0f, 0, text), kNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "-108");
    ASSERT_EQ(user->AIRealToString(2.345f, 2, text), kNoErr);
    // With 2 decimals, 2.345f rounds up to "2.35".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "2.35");
    ASSERT_EQ(user->AIRealToString(-0.2f, 0, text), kNoErr);
    // -0.2 with no decimals comes out as "0", not "-0": a negative value that rounds to zero loses
    // its sign.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "0");
}

TEST_F(HostSuitesTest, FiltersAreRegisteredWithTheirMenuItems) {
    auto* filters = acquire<AIFilterSuite>(kAIFilterSuite, 2);
    auto* menus = acquire<AIMenuSuite>(kAIMenuSuite, 7);
    std::string category = lengthPrefixed("Yrk <Create>");
    std::string title = lengthPrefixed("Tesselwright...");
    // PlatformAddFilterData holds pointers into category and title, so both strings must outlive
    // the AddFilter call.
    PlatformAddFilterData data{reinterpret_cast<unsigned char*>(category.data()),
                               reinterpret_cast<unsigned char*>(title.data())};
    AIFilterHandle filter = nullptr;
    ASSERT_EQ(filters->AddFilter(host.pluginRef(), "Vrom_Tesselwright", &data, 0, &filter), kNoErr);
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(host.filters().size(), 1u);
    // The host stores category and title as plain strings, with the size byte removed.
    EXPECT_EQ(host.filters()[0].category, "Yrk <Create>");
    EXPECT_EQ(host.filters()[0].title, "Tesselwright...");
    // A new filter is not auto-enabled until UpdateMenuItemAutomatically is called with
    // kAutoEnableMenuItemAction.
    EXPECT_FALSE(host.filters()[0].autoEnabled);

    AIMenuItemHandle item = nullptr;
    ASSERT_EQ(filters->GetFilterMenuItem(filter, &item), kNoErr);
    // GetFilterMenuItem hands back the menu item the host stored with the filter at registration.
    EXPECT_EQ(item, host.filters()[0].menuItem);
    ASSERT_EQ(menus->UpdateMenuItemAutomatically(item, kAutoEnableMenuItemAction, 0, 0, 0, 0, 1, 0), kNoErr);
    EXPECT_TRUE(host.filters()[0].autoEnabled);
    EXPECT_TRUE(host.ledger().violations().empty());
}

TEST_F(HostSuitesTest, UnknownFilterHandlesAndMenuItemsAreRefusedAndRecorded) {
    auto* filters = acquire<AIFilterSuite>(kAIFilterSuite, 2);
    auto* menus = acquire<AIMenuSuite>(kAIMenuSuite, 7);
    AIMenuItemHandle item = nullptr;
    // A handle value the host never issued.
    auto stray = reinterpret_cast<AIFilterHandle>(static_cast<std::uintptr_t>(0x40));
    EXPECT_EQ(filters->GetFilterMenuItem(stray, &item), kBadParameterErr);
    // On refusal the out parameter stays null.
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(menus->UpdateMenuItemAutomatically(reinterpret_cast<AIMenuItemHandle>(stray), 1, 0, 0, 0, 0, 1, 0),
              kBadParameterErr);
    // Each refused call adds one violation: one for the filter handle and one for the menu item,
    // two in all.
    EXPECT_EQ(host.ledger().violations().size(), 2u);

    // Registration on behalf of another plug-in is refused too.
    std::string text = lengthPrefixed("x");
    PlatformAddFilterData data{reinterpret_cast<unsigned char*>(text.data()),
                               reinterpret_cast<unsigned char*>(text.data())};
    AIFilterHandle filter = nullptr;
    // Passing a null plug-in reference instead of host.pluginRef() is refused, and nothing is
    // registered.
    EXPECT_EQ(filters->AddFilter(nullptr, "Other", &data, 0, &filter), kBadParameterErr);
    EXPECT_TRUE(host.filters().empty());
}

TEST_F(HostSuitesTest, GetIndexStringCopiesAtMostMaxLengthCharactersThenAZero) {
    auto* basic = acquire<ADMBasicSuite>(kADMBasicSuite, 2);
    // The call asks for resource 16000, entry 1, and gets this override, so an override is looked
    // up at the resource id plus the index: 16000 + 1 = 16001.
    host.stringOverrides()[16001] = "Yrk <Create>";
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    // With a maximum length of 5, the call copies "Yrk <" and writes the terminating zero at
    // buffer[5].
    ASSERT_EQ(basic->GetIndexString(host.pluginRef(), 16000, 1, buffer, 5), kNoErr);
    EXPECT_STREQ(buffer, "Yrk <");
    // buffer[6] still holds '#', which shows nothing was written past the zero.
    EXPECT_EQ(buffer[6], '#');
    EXPECT_EQ(host.journal().entries().back().operation, "ADMBasicSuite.GetIndexString");
    EXPECT_EQ(host.journal().entries().back().arguments, "16000, 1, 5");

    // Without an override and without a plug-in the entry is missing: an empty text.
    ASSERT_EQ(basic->GetIndexString(host.pluginRef(), 16000, 2, buffer, 5), kNoErr);
    EXPECT_STREQ(buffer, "");
}

TEST_F(HostSuitesTest, MessageAlertIsShownToTheUser) {
    auto* basic = acquire<ADMBasicSuite>(kADMBasicSuite, 2);
    // An alert is recorded as a shown dialog named "alert", with the message as its only text, and
    // is journaled once.
    basic->MessageAlert("Suite Loading Error: 5, suite: X, version: 1!");
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].name, "alert");
    EXPECT_EQ(host.shown()[0].texts, std::vector<std::string>{"Suite Loading Error: 5, suite: X, version: 1!"});
    EXPECT_EQ(host.journal().count("ADMBasicSuite.MessageAlert"), 1u);
}

}  // namespace
