// Pictures of a dialog: what is visible is drawn, what is hidden is not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/host_error.hpp"
#include "dialog/dialog_renderer.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "host/host.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a fresh host and one open dialog whose items cover the cases drawn: a caption, a
// hidden caption, a spin edit, a popup list and a disabled check box.
class RendererTest : public ::testing::Test {
  protected:
    RendererTest() {
        dialog.title = "Tesselwright Plugin";
        dialog.createItem(1, simhost::ItemKind::TextPushButton, {200, 10, 260, 30}).setText("&OK");
        dialog.createItem(111, simhost::ItemKind::TextStatic, {10, 60, 148, 80}).setText("Front pattern");
        // Item 112 takes exactly the bounds of item 111, so only its visibility keeps it out of
        // the picture.
        auto& hidden = dialog.createItem(112, simhost::ItemKind::TextStatic, {10, 60, 148, 80});
        hidden.setText("Behind pattern");
        hidden.visible = false;
        auto& spin = dialog.createItem(9, simhost::ItemKind::SpinEdit, {180, 82, 240, 102});
        spin.precision = 2;
        // With precision 2 this value is shown as -12.50.
        spin.setValue(-12.5);
        auto& popup = dialog.createItem(90, simhost::ItemKind::PopupList, {10, 110, 150, 130});
        popup.list()->insert(0)->text = " Normal";
        // The angle brackets and the ampersand must come out escaped as XML entities in the SVG
        // text.
        popup.list()->insert(1)->text = " Multiply <&>";
        popup.list()->select(*popup.list()->entry(1), true);
        auto& box = dialog.createItem(66, simhost::ItemKind::TextCheckBox, {10, 140, 150, 154});
        box.setText("Use swatch");
        box.enabled = false;
    }

    simhost::Host host;
    // Members start in declaration order, so host exists before openDialog is called on it; these
    // bounds give a window 500 wide and 290 high.
    simhost::Dialog& dialog = host.dialogs().openDialog("Vrom_Tesselwright", {100, 80, 600, 370});
};

TEST_F(RendererTest, SvgShowsTheVisibleItemsAsTheUserReadsThem) {
    std::string svg = simhost::renderDialogSvg(dialog);
    EXPECT_THAT(svg, HasSubstr("<svg"));
    EXPECT_THAT(svg, HasSubstr("width=\"508\""));  // 500 wide plus the window frame
    EXPECT_THAT(svg, HasSubstr(">Tesselwright Plugin<"));
    // The ampersand in "&OK" is not drawn.
    EXPECT_THAT(svg, HasSubstr(">OK<"));
    EXPECT_THAT(svg, HasSubstr(">Front pattern<"));
    EXPECT_THAT(svg, HasSubstr(">-12.50<"));
    EXPECT_THAT(svg, HasSubstr("> Multiply &lt;&amp;&gt;<"));
    EXPECT_THAT(svg, HasSubstr(">Use swatch<"));
    EXPECT_THAT(svg, HasSubstr("fill=\"#808080\" xml:space=\"preserve\">Use swatch<")) << "disabled is grey";
    EXPECT_THAT(svg, Not(HasSubstr("Behind pattern")));
}

TEST_F(RendererTest, BoldCaptionsAreBold) {
    dialog.at(111).font = kADMBoldDialogFont;
    EXPECT_THAT(simhost::renderDialogSvg(dialog), HasSubstr("font-weight=\"bold\" xml:space=\"preserve\">Front"));
}

#ifdef SIMHOST_HAVE_CAIRO
// Byte 0 of a PNG signature is not text, so bytes 1 to 3 are compared. The IHDR chunk holds the
// width at offset 16 and the height at offset 20, each four bytes big-endian. The height adds the
// same 8 as the width plus a further 19.
TEST_F(RendererTest, PngIsAPictureOfTheWindow) {
    auto png = simhost::renderDialogPng(dialog);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    auto big = [&](std::size_t at) {
        return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(big(16), 508);  // width and height from the header chunk
    EXPECT_EQ(big(20), 290 + 8 + 19);
}
#endif

TEST_F(RendererTest, SavingWritesTheWholeFileOrNothing) {
    // The process id in the folder name keeps test runs in parallel from sharing files.
    auto folder = std::filesystem::temp_directory_path() / ("dialog_renderer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    simhost::saveDialogPicture(dialog, folder / "front.svg");
    std::ifstream in(folder / "front.svg");
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, simhost::renderDialogSvg(dialog));

    // An unknown extension and a missing parent folder are both refused with HostError.
    EXPECT_THROW(simhost::saveDialogPicture(dialog, folder / "front.bmp"), simhost::HostError);
    EXPECT_THROW(simhost::saveDialogPicture(dialog, folder / "missing" / "front.svg"), simhost::HostError);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u) << "no partial file is left behind";
    std::filesystem::remove_all(folder);
}

}  // namespace
