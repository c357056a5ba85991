#include "http_answers.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace simhost::playground {

namespace {
// With the charset named, the HTTP library does not compress answers for a browser that accepts it: on this
// machine's own network compressing only costs time (brotli took 120 ms over a drag's 48 KB answer, which
// the server otherwise gives in about 3 ms).
constexpr const char* kJsonAnswer = "application/json; charset=utf-8";
}  // namespace

void answer(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJsonAnswer);
}

void refuseRequest(httplib::Response& response, int status, const std::string& sentence) {
    answer(response, status, {{"error", sentence}});
}

std::string tooLargeSentence() {
    return "The request is larger than " + std::to_string(kLargestBody / 1024) +
           " KB, more than any action needs.";
}

}  // namespace simhost::playground
