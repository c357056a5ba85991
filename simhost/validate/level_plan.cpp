/*
 * Turns a validation level into a LevelPlan, and a plan into the cases each group runs. planFor
 * clamps the level and fixes the fault codes, the sweep limit, the record count and the endurance
 * cycles. casesAtLevel builds the fault and suite groups from the baselines that each flow's own
 * run left, and the record group from the seed's hostile-record series. sweepFaults thins one
 * flow's journal to the calls that fault cases will fail. A flow without a baseline gives the
 * fault and suite groups no case, so those groups depend on the baselines being gathered first.
 */
#include "level_plan.hpp"

#include <algorithm>
#include <set>

#include "flows.hpp"
#include "hostile_records.hpp"

namespace simhost::validate {

LevelPlan planFor(int level) {
    const ASErr injected = kInjectedFault;
    // Levels below 1 run as level 1 and levels above 5 as level 5, so planFor(0) gives the level-1
    // plan and planFor(9) the default branch.
    switch (std::clamp(level, 1, 5)) {
        case 1:
            // Level 1 skips the sweep and the suites, and its records are exactly the uniform
            // ones: each word set to one hostile value, one record per value, through each route.
            return {.sweep = false,
                    .faultsPerFlow = 0,
                    .codes = {},
                    .suites = false,
                    .recordsPerRoute = uniformHostileRecords(),
                    .enduranceCycles = 10};
        case 2:
            return {.sweep = true,
                    .faultsPerFlow = 60,
                    .codes = {injected},
                    .suites = true,
                    .recordsPerRoute = 150,
                    .enduranceCycles = 100};
        case 3:
            // Only level 3 also fails calls with kOutOfMemoryErr, so each flow's journal is swept
            // twice, once per code.
            return {.sweep = true,
                    .faultsPerFlow = 400,
                    .codes = {injected, kOutOfMemoryErr},
                    .suites = true,
                    .recordsPerRoute = 1000,
                    .enduranceCycles = 300};
        case 4:
            // Levels 4 and 5 set faultsPerFlow to 0, which sweepFaults reads as no limit, so every
            // call of every journal gets its own case.
            return {.sweep = true,
                    .faultsPerFlow = 0,
                    .codes = {injected},
                    .suites = true,
                    .recordsPerRoute = 3000,
                    .enduranceCycles = 600};
        default:
            return {.sweep = true,
                    .faultsPerFlow = 0,
                    .codes = {injected},
                    .suites = true,
                    .recordsPerRoute = 5000,
                    .enduranceCycles = 1000};
    }
}

// Numbers each call by how often its operation has occurred so far, so the journal {A, B, A} gives
// A#1, B#1, A#2. firsts keeps the position in `all` of each operation's first call.
std::vector<PlannedFault> sweepFaults(const std::vector<std::string>& journal, std::size_t limit, ASErr code) {
    std::vector<PlannedFault> all;
    std::map<std::string, int> seen;
    std::vector<std::size_t> firsts;
    for (const auto& operation : journal) {
        // IsEqual is dropped before numbering, so the occurrence counts and the limit see only
        // calls whose failure can be told.
        if (operation == "SPBasicSuite.IsEqual")
            continue;
        int occurrence = ++seen[operation];
        if (occurrence == 1)
            firsts.push_back(all.size());
        all.push_back({operation, occurrence, code});
    }
    // With no limit, or with a journal already within the limit, every call is returned in journal
    // order.
    if (limit == 0 || all.size() <= limit)
        return all;
    // The firsts and lasts are kept even when they alone outnumber the limit, so the result can be
    // longer than the limit. The set sorts the indices and drops duplicates.
    std::set<std::size_t> chosen(firsts.begin(), firsts.end());
    // Then the last call of every operation: the one that closes a dialog or takes a preview back on Cancel.
    std::map<std::string, std::size_t> lasts;
    // Later calls overwrite earlier ones, so each operation's entry ends at its last index.
    for (std::size_t i = 0; i < all.size(); ++i)
        lasts[all[i].operation] = i;
    for (const auto& [operation, index] : lasts)
        chosen.insert(index);
    // Then calls spread over the whole journal: the golden-ratio sequence fills it evenly at every count.
    for (std::size_t k = 1; chosen.size() < limit && k <= 4 * all.size(); ++k) {
        // This is the fractional part of k times the golden-ratio conjugate, scaled to the
        // journal. With 10 calls, k=1 gives 0.618 and index 6, k=2 gives 0.236 and index 2, and
        // k=3 gives 0.854 and index 8. Indices already chosen add nothing, so the loop stops at
        // the limit or after 4×size tries.
        double position = static_cast<double>(k) * 0.6180339887498949;
        position -= static_cast<double>(static_cast<std::size_t>(position));
        chosen.insert(static_cast<std::size_t>(position * static_cast<double>(all.size())));
    }
    // The set is walked in index order, so the picked faults keep the journal's order.
    std::vector<PlannedFault> picked;
    for (std::size_t index : chosen)
        picked.push_back(all[index]);
    return picked;
}

namespace {

// Points into the map, so the pointer holds only while baselines lives unchanged. It is nullptr
// when the flow has no baseline.
const CaseOutcome* baselineOf(const Baselines& baselines, const std::string& flow) {
    auto found = baselines.find(flow);
    return found == baselines.end() ? nullptr : &found->second;
}

}  // namespace

// A switch rather than a function per row of kCaseGroups: the compiler then names a group added without
// its cases.
std::optional<std::vector<Case>> casesAtLevel(CaseGroup group, const LevelPlan& plan, const Baselines& baselines,
                                              uint64_t seed) {
    std::vector<Case> cases;
    switch (group) {
        // The Flow and Control groups are made at every level, whatever the plan says.
        case CaseGroup::Flow:
            for (const auto& flow : standardFlows())
                cases.push_back(flowCase(flow.name));
            return cases;
        case CaseGroup::Control:
            for (const auto& flow : controlFlows())
                cases.push_back(controlCase(flow.writes));
            return cases;
        case CaseGroup::Fault:
            if (!plan.sweep)
                return std::nullopt;
            // One case per planned fault, per code, per flow with a baseline. At level 2, a flow
            // of 100 calls gives 60 cases for its one code, unless its first and last calls alone
            // outnumber 60.
            for (const auto& flow : standardFlows())
                if (const CaseOutcome* baseline = baselineOf(baselines, flow.name))
                    for (ASErr code : plan.codes)
                        for (auto& fault : sweepFaults(baseline->journal, plan.faultsPerFlow, code))
                            cases.push_back(faultCase(flow.name, std::move(fault)));
            return cases;
        case CaseGroup::Suite:
            if (!plan.suites)
                return std::nullopt;
            for (const auto& flow : standardFlows())
                if (const CaseOutcome* baseline = baselineOf(baselines, flow.name))
                    for (const auto& suite : baseline->suites)
                        cases.push_back(suiteCase(flow.name, suite));
            return cases;
        case CaseGroup::Record:
            // Indices go in pairs, one Go case and one Dialog case per index, so both routes see
            // the same first records of the seed's series. Level 2 yields 300 cases.
            for (int i = 0; i < plan.recordsPerRoute; ++i)
                for (auto route : {HostileRecord::Route::Go, HostileRecord::Route::Dialog})
                    cases.push_back(recordCase(hostileRecord(route, i, seed)));
            return cases;
        case CaseGroup::Endurance:
            if (plan.enduranceCycles <= 0)
                return std::nullopt;
            cases.push_back(enduranceCase(plan.enduranceCycles));
            return cases;
    }
    // Reached only for a value outside the enumerators, since every listed group returns.
    return std::nullopt;
}

}  // namespace simhost::validate
