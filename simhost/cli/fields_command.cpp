// `tesselwright fields`: the fields of the filter's parameter record, as `run --set FIELD=VALUE` takes them.
#include <cstdio>
#include <iostream>
#include <string>

#include "commands.hpp"
#include "report/parameter_record.hpp"

namespace tesselwright_cli {

void addFieldsCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand(
        "fields", "List the fields of the filter's parameter record with their kinds and ranges (for run --set).");
    command->callback([] {
        std::cout
            << "The filter's parameter record, word by word; tesselwright run --set FIELD=VALUE sets a field.\n"
               "The range is what the settings dialog lets a person set; --set takes any value of the kind.\n\n";
        std::printf("%4s  %-26s %-13s %s\n", "word", "field", "kind", "range");
        for (std::size_t i = 0; i < simhost::kParameterRecord.size(); ++i) {
            const simhost::RecordWord& word = simhost::kParameterRecord[i];
            std::printf("%4zu  %-26.*s %-13.*s %.*s\n", i, static_cast<int>(word.name.size()), word.name.data(),
                        static_cast<int>(simhost::wordKindWords(word.kind).size()),
                        simhost::wordKindWords(word.kind).data(), static_cast<int>(word.range.size()),
                        word.range.data());
        }
        std::fflush(stdout);
    });
}

}  // namespace tesselwright_cli
