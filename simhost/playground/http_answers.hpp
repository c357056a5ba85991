#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace httplib {
struct Response;
}

// How the playground's server answers: JSON bodies, and every refusal as {"error": sentence}. The sentences
// more than one place gives are written here once.
namespace simhost::playground {

// The most an action or a sheet request may send; documents have their own limit (svg::kMaxDocumentBytes).
inline constexpr std::size_t kLargestBody = 64 * 1024;

void answer(httplib::Response& response, int status, const nlohmann::json& body);
void refuseRequest(httplib::Response& response, int status, const std::string& sentence);

inline constexpr const char* kNoSuchSession = "There is no such session: it ended, or the server was restarted.";
std::string tooLargeSentence();

}  // namespace simhost::playground
