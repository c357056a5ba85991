// `tesselwright fields`: the fields of the filter's parameter record, as `run --set FIELD=VALUE` takes them.
#include <iomanip>
#include <iostream>
#include <string_view>

#include "commands.hpp"
#include "product/parameter_record.hpp"

namespace tesselwright_cli {

// Each row's word number is the entry's index in kParameterRecord, so row 0 is the record's first
// word.
void addFieldsCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand(
        "fields", "List the fields of the filter's parameter record with their kinds and ranges (for run --set).");
    command->callback([] {
        std::cout
            << "The filter's parameter record, word by word; tesselwright run --set FIELD=VALUE sets a field.\n"
               "The range is what the settings dialog lets a person set; --set takes any value of the kind.\n\n";
        // The word column is padded to 4 and right-aligned, while name (26) and kind (13) are
        // left-aligned. The closing std::right puts the stream back so the next row's word column
        // lines up again. Taking word as auto lets the header pass "word" and the rows pass an
        // index.
        auto row = [](auto word, std::string_view name, std::string_view kind, std::string_view range) {
            std::cout << std::setw(4) << word << "  " << std::left << std::setw(26) << name << " " << std::setw(13)
                      << kind << " " << range << std::right << "\n";
        };
        row("word", "field", "kind", "range");
        for (std::size_t i = 0; i < simhost::kParameterRecord.size(); ++i) {
            const simhost::RecordWord& word = simhost::kParameterRecord[i];
            // The range column is the dialog's range only; --set is not held to it.
            row(i, word.name, simhost::wordKindWords(word.kind), word.range);
        }
        std::cout << std::flush;
    });
}

}  // namespace tesselwright_cli
