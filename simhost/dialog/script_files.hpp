#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "user.hpp"

namespace simhost {

// The files a person gives the command line: a script of user actions (one UserAction::parse line each) and
// the host's random numbers (one number in [0, 1) each). Blank lines and lines starting with "#" are skipped,
// a UTF-8 byte-order mark and CRLF line ends are taken; every fault throws HostError with the file and line.
std::vector<UserAction> readScript(const std::filesystem::path& file);
std::vector<float> readRandomNumbers(const std::filesystem::path& file);

// The same for text already read; `origin` names it in messages as the file's name would.
std::vector<UserAction> parseScript(std::string_view text, const std::string& origin);
std::vector<float> parseRandomNumbers(std::string_view text, const std::string& origin);

}  // namespace simhost
