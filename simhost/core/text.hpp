#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small text helpers every room of the host shares, so that "blank" and "the same word" mean one thing.
namespace simhost {

// The characters a line of typed or scripted text may carry around its words.
inline constexpr std::string_view kBlanks = " \t\r\n";

// `text` without the given characters at either end.
std::string_view trimmed(std::string_view text, std::string_view blanks = kBlanks);
// The same as a string of its own, for messages built around it.
std::string trim(std::string_view text, std::string_view blanks = kBlanks);

// ASCII letters in lower case; other bytes (UTF-8 among them) unchanged, whatever the C locale says.
std::string lower(std::string_view text);

// The whole text, blanks around it aside, as a number a person typed ("12", " -3.5 "); nothing for anything
// else, an empty text, a number out of range or one that is not finite.
std::optional<int32_t> wholeNumber(std::string_view text);
std::optional<double> realNumber(std::string_view text);

// Text as a sentence quotes it: a long text shows only its beginning and its length, so that a
// 40 MB attribute does not land whole on the terminal. The cut never splits a character.
std::string quotedForMessage(std::string_view text, std::size_t shown = 60);

// The text as valid UTF-8 that XML can carry: every byte that starts no valid sequence, every encoded
// surrogate (which "&#xD800;" decodes to) and every control character but tab, line feed and carriage return
// becomes U+FFFD. Names must be such text: reports, pictures and the dialog all show them.
std::string validUtf8(std::string_view text);

// Text from a script or a file as a message may show it: control bytes written as \xNN, and cut short
// when long, so that a binary file read as a script gives a readable complaint.
std::string escapedForMessage(std::string_view text);

}  // namespace simhost
