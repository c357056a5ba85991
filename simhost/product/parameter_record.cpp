/*
 * Reads and writes the filter's parameter record, a block of 32-bit words reached through a memory
 * handle, using kParameterRecord for each word's name and kind. parametersToJson reads every word
 * in table order. setParameter splits FIELD=VALUE, finds the word with parameterWordIndex, parses
 * the text by the word's kind and copies the four bytes in.
 */
#include "parameter_record.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/host_error.hpp"
#include "core/text.hpp"

namespace simhost {

namespace {

// The handle points to the block's address, so one dereference gives the block's start. Word i
// sits at byte 4*i: repeatCount, index 40, is at byte 160. Callers copy through memcpy rather than
// casting this address.
unsigned char* wordAddress(AIMdMemoryHandle record, std::size_t index) {
    return static_cast<unsigned char*>(*record) + index * 4;
}

// A field's name and value may stand between spaces and tabs, as a person lines them up.
constexpr std::string_view kFieldBlanks = " \t";

}  // namespace

// An exact match is tried first, then a case-blind one, so "repeatcount" finds index 40. The first
// match in table order wins.
std::optional<std::size_t> parameterWordIndex(std::string_view name) {
    for (std::size_t i = 0; i < kParameterRecord.size(); ++i)
        if (kParameterRecord[i].name == name)
            return i;
    // "repeatcount" is what a person typing fast means by repeatCount; no two fields differ only in case.
    for (std::size_t i = 0; i < kParameterRecord.size(); ++i)
        if (lower(kParameterRecord[i].name) == lower(name))
            return i;
    return std::nullopt;
}

std::string_view wordKindWords(WordKind kind) {
    switch (kind) {
        case WordKind::Integer:
            return "whole number";
        case WordKind::Real:
            return "real number";
        case WordKind::Boolean:
            return "0 or 1";
    }
    // Reached only for a value outside the three enumerators.
    return "word";
}

nlohmann::json parametersToJson(AIMdMemoryHandle record) {
    nlohmann::json fields = nlohmann::json::object();
    // A missing handle or block gives JSON null rather than an empty object.
    if (record == nullptr || *record == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < kParameterRecord.size(); ++i) {
        const auto& word = kParameterRecord[i];
        int32_t integer = 0;
        std::memcpy(&integer, wordAddress(record, i), 4);
        // Tested on the raw bits before the kind is looked at, so a real word holding this pattern
        // also reads as never written.
        if (static_cast<uint32_t>(integer) == kNeverWrittenWord) {
            fields[std::string(word.name)] = "0xCDCDCDCD (never written)";
            continue;
        }
        switch (word.kind) {
            case WordKind::Real: {
                float real = 0;
                std::memcpy(&real, wordAddress(record, i), 4);
                // NaN and infinity have no JSON number, so they are shown as null.
                fields[std::string(word.name)] = std::isfinite(real) ? nlohmann::json(real) : nlohmann::json();
                break;
            }
            case WordKind::Integer:
            case WordKind::Boolean:
                fields[std::string(word.name)] = integer;
                break;
        }
    }
    return fields;
}

void setParameter(AIMdMemoryHandle record, std::string_view assignment) {
    auto equals = assignment.find('=');
    if (equals == std::string_view::npos)
        throw HostError("--set expects FIELD=VALUE, got \"" + std::string(assignment) + "\"");
    // The split is at the first '=', so "a=b=c" gives the value "b=c", which then fails to parse.
    std::string name = trim(assignment.substr(0, equals), kFieldBlanks);
    std::string value = trim(assignment.substr(equals + 1), kFieldBlanks);
    auto index = parameterWordIndex(name);
    if (!index) {
        std::string names;
        for (const auto& word : kParameterRecord)
            names += (names.empty() ? "" : ", ") + std::string(word.name);
        throw HostError("--set: the record has no field \"" + name + "\"; its fields are " + names +
                        " (tesselwright fields lists them with their kinds and ranges)");
    }
    const auto& word = kParameterRecord[*index];
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (word.kind == WordKind::Real) {
        float real = 0;
        auto [end, error] = std::from_chars(first, last, real);
        // Out of range with all text consumed means a well-formed but oversized number, such as
        // "1e40", rather than stray text.
        if (error == std::errc::result_out_of_range && end == last)
            throw HostError("--set " + name + ": " + value +
                            " is too large or too small for the field, a 32-bit " + "real number");
        // from_chars accepts "inf" and "nan", so the finiteness test rejects them. A leftover tail
        // such as "12.5pt" fails the end check.
        if (error != std::errc() || end != last || !std::isfinite(real))
            throw HostError("--set " + name + ": \"" + value + "\" is not a number");
        std::memcpy(wordAddress(record, *index), &real, 4);
        return;
    }
    int32_t integer = 0;
    // The ranges in the table are not enforced: "2" is stored in a Boolean word as 2.
    if (word.kind == WordKind::Boolean && (value == "true" || value == "false")) {
        integer = value == "true" ? 1 : 0;
    } else {
        auto [end, error] = std::from_chars(first, last, integer);
        if (error == std::errc::result_out_of_range && end == last)
            throw HostError("--set " + name + ": " + value +
                            " is out of the field's range, -2147483648 to 2147483647");
        if (error != std::errc() || end != last)
            throw HostError("--set " + name + ": \"" + value + "\" is not a whole number");
    }
    // The record is written only after parsing succeeded, so a throwing call leaves it unchanged.
    std::memcpy(wordAddress(record, *index), &integer, 4);
}

}  // namespace simhost
