#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace simhost::validate {

// The groups a validation's cases fall in. Each group is a row of the report, and its name begins the id of
// each of its cases ("fault:dialog-ok/AIArtSuite.NewArt#3").
enum class CaseGroup { Flow, Control, Fault, Suite, Record, Endurance };

struct CaseGroupInfo {
    CaseGroup group;
    std::string_view name;         // on the report, and before the colon of a case id
    std::string_view description;  // what its cases do to the plug-in
};

// Every group, in the order a validation runs and reports them: the flows first, since the fault and suite
// groups are made from the host calls of the flows' own runs.
inline constexpr std::array<CaseGroupInfo, 6> kCaseGroups = {{
    {CaseGroup::Flow, "flow", "every flow once, on a host that fails nothing"},
    {CaseGroup::Control, "control",
     "each control of the settings dialog changed alone: the record changes in its word and no other"},
    {CaseGroup::Fault, "fault", "a flow with one of the host calls of its own run failing, call by call"},
    {CaseGroup::Suite, "suite", "a flow with one of the suites it acquires not provided, suite by suite"},
    {CaseGroup::Record, "record",
     "a parameter record overwritten with hostile words, replayed through Go or opened in the dialog"},
    {CaseGroup::Endurance, "endurance",
     "full cycles of the plug-in's life in one process, after which the host's memory must be flat"},
}};

constexpr std::string_view groupName(CaseGroup group) {
    for (const auto& info : kCaseGroups)
        if (info.group == group)
            return info.name;
    return {};
}

// The group a case id names before its colon, or nothing.
constexpr std::optional<CaseGroup> findGroup(std::string_view name) {
    for (const auto& info : kCaseGroups)
        if (info.name == name)
            return info.group;
    return std::nullopt;
}

}  // namespace simhost::validate
