#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/adm_suites.h"

namespace simhost {

class Dialog;
class DialogToolkit;

// One thing the user does to an open modal dialog. The user behaves like a person: only visible, enabled
// items can be operated, and only in the way their kind allows (buttons are pressed, check boxes ticked,
// spin edits typed into, popups chosen from). After the item changes, its notify procedure runs with the
// "ADM User Changed Notifier".
//
// As script lines (parse() reads them, describe() writes them):
//   press 81            ok              cancel
//   type 10=250         tick 69         untick 69
//   choose 90= Multiply   (the entry with that text; "Multiply" and "multiply" also find " Multiply")
//   choose 90#16        (the entry at position 16)
//   drag 164=120,80     (a tracking event at that view point with the mouse button down)
//   drag 164=120,80 modifiers=0x21
//   move 30,20          page Settings
//   throw 8461932836402452   (the host's random numbers start again from that seed; then "Tumble" is pressed)
//   pan 300,-120.5      (the host's first document view scrolled so that its centre is that artwork point)
struct UserAction {
    enum class Kind { Press, Type, Tick, Choose, ChooseIndex, Drag, Move, Page, Throw, Pan, Run };

    Kind kind = Kind::Press;
    int32_t item = 0;
    std::string text;                // typed text, entry text, page name
    int32_t number = 0;              // entry position; the tick state (0 or 1)
    ADMPoint point{};                // drag: view point; move: dx, dy
    float centerH = 0, centerV = 0;  // pan: the artwork point the view is centred on
    uint32_t modifiers = 0;
    uint64_t seed = 0;  // throw: the seed the host's random numbers start again from
    std::function<void(Dialog&, DialogToolkit&)> code;

    static UserAction press(int32_t item);
    static UserAction ok() { return press(kADMDefaultItemID); }
    static UserAction cancel() { return press(kADMCancelItemID); }
    // Types the text into a spin edit: the number it spells, rounded to the item's precision and held
    // within its range, becomes the value; the toolkit is told (DialogToolkit::tell) when that changed it.
    static UserAction type(int32_t item, std::string text);
    // Clicks the check box when it is not already in that state; a box already so is left alone.
    static UserAction tick(int32_t item, bool ticked = true);
    static UserAction choose(int32_t item, std::string entryText);
    static UserAction chooseIndex(int32_t item, int32_t position);
    // One mouse tracking event on the item at a point of the document's view. The modifier bit
    // kADMButtonDownModifier (0x20) says the primary mouse button is held down on the item. A point
    // outside the document's first view is passed on as it is, and the toolkit is told.
    static UserAction drag(int32_t item, ADMPoint viewPoint, uint32_t modifiers = kADMButtonDownModifier);
    static UserAction move(int32_t dx, int32_t dy);
    // Presses the page button captioned with the name (its caption as captionOf() reads it, matched as
    // matchName() does).
    static UserAction page(std::string name);
    // Takes one throw of a sheet of throws: the host's random numbers start again from the seed (a
    // scripted series of numbers ends there), then the user presses "Tumble". From the same settings, the
    // same seed gives the same throw, so a script that holds the line remakes the throw that was taken.
    // The button pressed is `button`, or when that is 0 the toolkit's throw button (DialogToolkit::throwWith):
    // a script line names no button.
    static UserAction throwWithSeed(uint64_t seed, int32_t button = 0);
    // Scrolls the document's first view, as a person does in the host's window while the dialog is open:
    // its centre becomes that artwork point. Nothing is sent to the plug-in; the drag buttons read their
    // points through the moved view from then on.
    static UserAction pan(float h, float v);
    // Runs test or program code while the dialog is open (a look at the dialog, a picture of it).
    static UserAction run(std::function<void(Dialog&)> code);
    // The same, for code that performs further actions itself (a person who looks before acting).
    static UserAction runWithToolkit(std::function<void(Dialog&, DialogToolkit&)> code);

    std::string describe() const;
    // Reads one script line; throws HostError naming the line when it cannot.
    static UserAction parse(std::string_view line);

    // Performs the action on the dialog. Throws HostError with a sentence such as
    // "cannot press item 81: it is hidden" when the user cannot do it.
    void perform(Dialog& dialog, DialogToolkit& toolkit) const;
};

// Names as people type them (pages, popup entries, presets): the name written exactly so wins, then the
// first one that differs only in leading spaces (" Multiply" is written "Multiply"), then any that differ
// also in case. `fits` holds the position of the name meant, nothing when none fits, and several positions
// when the typed name differs only in case from several names and matches none of them better.
struct NameMatch {
    std::vector<std::size_t> fits;
};
NameMatch matchName(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace simhost
