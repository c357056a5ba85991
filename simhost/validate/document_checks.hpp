#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simhost::validate {

// The document (art, styles, symbols, swatches and their colours) as it was; views and redraws are not
// document contents and may differ. A sentence naming the first difference, or nothing.
std::vector<std::string> checkDocumentUnchanged(const nlohmann::json& before, const nlohmann::json& after,
                                                const std::string& when);

// A readable path to the first place two JSON values differ ("art[3].paintFields[2].Opacity").
// Every number of the document's art, named styles, symbols and swatches is finite, and the values a
// design writes stay where a design may put them: pattern scales at or above their floor, opacities in
// [0, 1], blend modes among the host's 16, colour channels in [0, 1]. `when` ends each sentence.
std::vector<std::string> checkDocumentNumbers(const nlohmann::json& snapshot, const std::string& when);

// What a flow's designs left besides their shapes, against the options of the record they were made from.
struct DesignLeftovers {
    std::size_t designs = 0;       // new shapes
    std::size_t symbols = 0;       // new symbols
    std::size_t styles = 0;        // new named styles
    bool swatchesChanged = false;  // the swatches' art differs from before the flow
    bool createSymbol = false, noPermanentStyle = false;
    int32_t colorModification = 0;
};
std::vector<std::string> checkDesignLeftovers(const DesignLeftovers& left);

std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& path = "");

}  // namespace simhost::validate
