// The caption a person reads for each kind of item, on the plug-in's own dialog.
#include <string>
#include <utility>
#include <vector>

#include "dialog/captions.hpp"
#include "dialog_fixture.hpp"

namespace dialog_tests {
namespace {

using Expected = std::vector<std::pair<int32_t, std::string>>;

// The captions of the items on the page shown after `actions`.
std::string mismatches(Dialog& dialog, const Expected& expected) {
    std::string out;
    for (const auto& [id, caption] : expected) {
        const simhost::Item* item = dialog.item(id);
        const std::string read = item != nullptr ? simhost::captionOf(dialog, *item) : "(no item)";
        if (read != caption)
            out += "item " + std::to_string(id) + ": \"" + read + "\", not \"" + caption + "\"\n";
    }
    return out;
}

TEST_F(DialogTest, EveryKindOfItemIsNamedByTheTextAPersonReadsForIt) {
    const Expected front = {
        {140, "Front"},
        {141, "Behind"},
        {142, "Size"},
        {143, "Tweak"},
        {144, "Settings"},  // page buttons
        {3, "Preview"},
        {81, "Tumble"},  // own text
        {8, "Front pattern"},
        {9, "Rotate(o)"},
        {10, "Scale(%)"},
        {11, "Scale(%), second"},  // row labels
        {166, "Front pattern"},
        {164, "Rotate(o)"},
        {161, "Scale(%), second"},  // drags: their edit
        {95, ""},   // the presets popup shares a row with the shear edits and their label, which is not its own
        {45, ""},   // the zoom field has no label
        {119, ""},  // a label itself
    };
    const Expected size = {
        {4, "Dimensions (p)"}, {5, "Dimensions (p), second"}, {6, "Dimensions (p)"}, {39, "Repeats"}, {91, ""}};
    std::string wrong;
    ASSERT_EQ(openDialog({UserAction::page("Front"),
                          UserAction::run([&](Dialog& dialog) { wrong += mismatches(dialog, front); }),
                          UserAction::page("Size"),
                          UserAction::run([&](Dialog& dialog) { wrong += mismatches(dialog, size); }),
                          UserAction::cancel()}),
              kCanceledErr);
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(failures(), "");
}

}  // namespace
}  // namespace dialog_tests
