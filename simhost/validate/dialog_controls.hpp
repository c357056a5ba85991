#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace simhost::validate {

// The controls whose value the settings dialog reads back into the record, each with the one word it writes
// and the page it sits on. Written out here from the dialog's design, not read from the plug-in: a copy that
// reads a control into the wrong word must disagree with it.
struct DialogControl {
    enum class Kind { SpinEdit, CheckBox, Popup };
    int32_t item;
    Kind kind;
    std::string_view word;  // the record's word, as parameterWordIndex knows it
    std::string_view page;  // the dialog page that shows it
};
const std::vector<DialogControl>& dialogControls();

// The record's words the dialog writes whatever control is touched: the run's marks, where the dialog
// stands and the page shown. A control that changes these and its own word changes nothing else.
bool dialogBookkeeping(std::string_view word);

}  // namespace simhost::validate
