#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case.hpp"
#include "case_execution.hpp"

namespace simhost::validate {

// How deep a level goes. Level 1 runs every flow once with every check and takes seconds; each level
// above sweeps more of the host's calls, more hostile records and longer endurance. Every level makes every
// check: a level chooses cases, never checks.
struct LevelPlan {
    // Whether the fault sweep runs: each call of every flow's journal failing in turn, a case each.
    bool sweep = false;
    // At most this many faulted calls per flow and code (0: every call); sweepFaults says which are kept.
    std::size_t faultsPerFlow = 0;
    // The codes a faulted call fails with, a sweep each.
    std::vector<ASErr> codes;
    // Whether each suite a flow acquires is taken away in turn, a case per flow and suite.
    bool suites = false;
    // Hostile records sent through Go, and as many opened in the dialog: the first ones of the seed's series.
    int recordsPerRoute = 0;
    // Full cycles of the one endurance case (0: none).
    int enduranceCycles = 0;
};
LevelPlan planFor(int level);

// The calls of a journal to fail, one case each: every call but the ones whose failure cannot be told
// (SPBasicSuite.IsEqual answers a truth value), numbered per operation. With a limit, the first and the
// last call of every operation whatever the limit, then calls evenly spread over the journal up to it.
std::vector<PlannedFault> sweepFaults(const std::vector<std::string>& journal, std::size_t limit, ASErr code);

// What each flow's own run left, by flow name: the journal and the suites the fault and suite groups vary.
using Baselines = std::map<std::string, CaseOutcome>;

// The cases a group makes at a level, or nothing when the level leaves the group out. The fault and suite
// groups are made from the baselines: a flow that has none gives them no case.
std::optional<std::vector<Case>> casesAtLevel(CaseGroup group, const LevelPlan& plan, const Baselines& baselines,
                                              uint64_t seed);

}  // namespace simhost::validate
