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
std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& path = "");

}  // namespace simhost::validate
