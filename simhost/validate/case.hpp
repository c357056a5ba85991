#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case_group.hpp"
#include "hostapi/types.h"

namespace simhost::validate {

// The fault a case plants in the host: the n-th call (from 1) of one host operation fails with a code.
struct PlannedFault {
    std::string operation;  // as in the journal: "AIArtSuite.NewArt"
    int occurrence = 1;
    ASErr code = 0;
};

// One suite the host does not provide in this case.
struct MissingSuite {
    std::string name;
    int32_t version = 0;
};

// Words of the parameter record the host overwrites before the hostile record is used.
struct HostileRecord {
    enum class Route { Go, Dialog };
    Route route = Route::Go;
    int index = 0;                                        // which record of the seed's series
    std::vector<std::pair<std::size_t, uint32_t>> words;  // word index, bits
};

// One case of the validator: a flow, and what is changed about the host or the record for it. Its id,
// "GROUP:CASE", names it on the report and finds it again with --only.
struct Case {
    CaseGroup group = CaseGroup::Flow;
    std::string name;  // the CASE part of the id
    std::string flow;  // the flow it runs
    std::optional<PlannedFault> fault;
    std::optional<MissingSuite> missing;
    std::optional<HostileRecord> record;
    int cycles = 0;  // endurance: full cycles in one process

    std::string id() const { return std::string(groupName(group)) + ":" + name; }
};

// The code a faulted call fails with, unless the case names another.
inline constexpr ASErr kInjectedFault = HOSTAPI_FOURCC('F', 'L', 'T', '!');

Case flowCase(std::string_view flow);
Case faultCase(std::string_view flow, PlannedFault fault);
// The control flow of the record word a control writes ("frontRotate").
Case controlCase(std::string_view word);
Case suiteCase(std::string_view flow, MissingSuite missing);
Case recordCase(HostileRecord record);
Case enduranceCase(int cycles);

// Reads a case id ("fault:dialog-ok/AIArtSuite.NewArt#3", "record:go/17"); hostile records are drawn
// from the seed. Throws HostError with a sentence saying what ids look like.
Case parseCase(std::string_view id, uint64_t seed);

// A result code as a person reads it: "FLT!" for a four-character code, the number otherwise.
std::string codeText(ASErr code);
std::optional<ASErr> parseCode(std::string_view text);

}  // namespace simhost::validate
