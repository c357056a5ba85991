#include "validator.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "case_runner.hpp"
#include "core/host_error.hpp"
#include "flows.hpp"
#include "hostile_records.hpp"

namespace simhost::validate {

namespace {

using Clock = std::chrono::steady_clock;

// The progress line: redrawn in place on a terminal, a line every few seconds otherwise (logs).
class Progress {
  public:
    Progress(std::ostream* out, bool terminal) : out_(out), terminal_(terminal) {}

    void update(const std::string& group, std::size_t done, std::size_t total, std::size_t failed,
                Clock::time_point started) {
        if (out_ == nullptr)
            return;
        auto now = Clock::now();
        bool last = done == total;
        if (!last && now - shown_ < (terminal_ ? std::chrono::milliseconds(200) : std::chrono::seconds(15)))
            return;
        shown_ = now;
        char text[160];
        std::snprintf(text, sizeof text, "validate: %-9s %zu/%zu cases, %zu failed, %.0f s", group.c_str(), done,
                      total, failed, std::chrono::duration<double>(now - started).count());
        if (terminal_)
            *out_ << "\r" << text << "\x1b[K" << (last ? "\n" : "") << std::flush;
        else
            *out_ << text << "\n" << std::flush;
    }

  private:
    std::ostream* out_;
    bool terminal_;
    Clock::time_point shown_{};
};

std::string joinSentences(const std::vector<std::string>& sentences) {
    std::string text;
    for (const auto& sentence : sentences)
        text += (text.empty() ? "" : "; ") + sentence;
    return text;
}

class Validation {
  public:
    explicit Validation(const ValidatorOptions& options)
        : options_(options), progress_(options.progress, options.progressIsTerminal) {
        runner_.execution.plugin = options.plugin;
        runner_.execution.seed = options.seed;
        runner_.execution.recordSeconds = options.recordSeconds;
        runner_.execution.document = options.document;
        runner_.timeLimit = options.timeLimit;
        runner_.fork = forksCases(std::max(1, options.jobs));
        runner_.program = options.program;
        runner_.arguments = options.caseArguments;
        runner_.inProcess = options.inProcess;
        runner_.replay = options.replay;
        report_.plugin = options.plugin.string();
        report_.level = options.level;
        report_.seed = options.seed;
    }

    ValidationReport run() {
        if (options_.only) {
            Case c = parseCase(*options_.only, options_.seed);
            runGroup(c.check, {c});
            return report_;
        }
        const LevelPlan plan = planFor(options_.level);

        std::vector<Case> flows;
        for (const auto& flow : standardFlows())
            flows.push_back(flowCase(flow.name));
        runner_.execution.keepJournal = true;
        runGroup("flow", flows, [&](const Case& c, const CaseOutcome& outcome) { baselines_[c.flow] = outcome; });
        runner_.execution.keepJournal = false;
        std::string sizes;
        for (const auto& flow : standardFlows())
            sizes += (sizes.empty() ? "" : ", ") + flow.name + " " +
                     std::to_string(baselines_[flow.name].journal.size());
        report_.groups.back().notes.push_back("host calls per flow: " + sizes);

        if (plan.sweep) {
            std::vector<Case> faults;
            for (const auto& flow : standardFlows())
                for (ASErr code : plan.codes)
                    for (auto& fault : sweepFaults(baselines_[flow.name].journal, plan.faultsPerFlow, code))
                        faults.push_back(faultCase(flow.name, std::move(fault)));
            runGroup("fault", faults);
            noteSkipped(skippedFlows(baselines_));
        }
        if (plan.suites) {
            std::vector<Case> suites;
            for (const auto& flow : standardFlows())
                for (const auto& suite : baselines_[flow.name].suites)
                    suites.push_back(suiteCase(flow.name, suite));
            runGroup("suite", suites);
            noteSkipped(skippedFlows(baselines_));
        }
        std::vector<Case> records;
        for (int i = 0; i < plan.recordsPerRoute; ++i)
            for (auto route : {HostileRecord::Route::Go, HostileRecord::Route::Dialog})
                records.push_back(recordCase(hostileRecord(route, i, options_.seed)));
        runGroup("record", records);
        if (plan.enduranceCycles > 0)
            runGroup("endurance", {enduranceCase(plan.enduranceCycles)});
        return report_;
    }

  private:
    const ValidatorOptions& options_;
    RunnerOptions runner_;
    Progress progress_;
    ValidationReport report_;
    std::map<std::string, CaseOutcome> baselines_;

    // A hostile record's case that crashed or hung says so from outside the case, where the record is not
    // known: the sentence is completed with it.
    static void nameRecord(const HostileRecord& record, std::vector<std::string>& failures) {
        const std::string text = describeRecord(record);
        for (auto& failure : failures)
            if (failure.find(text) == std::string::npos)
                failure += " (on " + text + ")";
    }

    // Flows whose own run left no journal (it crashed or hung) have no calls to fault and no suites to take
    // away; the group says which were left out, and that it was skipped when none was left.
    static std::vector<std::string> skippedFlows(const std::map<std::string, CaseOutcome>& baselines) {
        std::vector<std::string> skipped;
        for (const auto& flow : standardFlows())
            if (auto found = baselines.find(flow.name); found == baselines.end() || found->second.journal.empty())
                skipped.push_back(flow.name);
        return skipped;
    }

    void noteSkipped(const std::vector<std::string>& skipped) {
        if (skipped.empty())
            return;
        auto& group = report_.groups.back();
        if (skipped.size() == standardFlows().size()) {
            group.skipped =
                "every flow failed on its own without a journal of host calls, so there was nothing "
                "to " +
                std::string(group.group == "fault" ? "fault" : "take away");
            group.notes.push_back("skipped: " + group.skipped);
            return;
        }
        std::string names;
        for (const auto& flow : skipped)
            names += (names.empty() ? "" : ", ") + flow;
        group.notes.push_back("skipped the flows that failed on their own without a journal of host calls: " +
                              names);
    }

    void runGroup(const std::string& name, const std::vector<Case>& cases,
                  const std::function<void(const Case&, const CaseOutcome&)>& keep = {}) {
        GroupResult group;
        group.group = name;
        auto started = Clock::now();
        std::vector<CaseOutcome> outcomes(cases.size());
        std::atomic<std::size_t> next{0};
        std::mutex progress;
        std::size_t done = 0, failed = 0;
        // Each worker takes the next case and runs it in a child of its own; children are started from this
        // process only, and nothing in it but the workers runs meanwhile.
        auto work = [&] {
            for (std::size_t i = next++; i < cases.size(); i = next++) {
                RunnerOptions runner = runner_;
                if (cases[i].cycles > 0)
                    runner.timeLimit = options_.timeLimit + std::chrono::milliseconds(2000) * cases[i].cycles;
                outcomes[i] = runIsolated(cases[i], runner);
                std::lock_guard<std::mutex> lock(progress);
                ++done;
                failed += outcomes[i].failures.empty() ? 0 : 1;
                progress_.update(name, done, cases.size(), failed, started);
            }
        };
        // Cases run in this process share its one current host, so they take turns.
        const std::size_t jobs =
            options_.inProcess
                ? 1
                : std::min<std::size_t>(std::max(1, options_.jobs), std::max<std::size_t>(1, cases.size()));
        std::vector<std::thread> workers;
        for (std::size_t j = 1; j < jobs; ++j)
            workers.emplace_back(work);
        work();
        for (auto& worker : workers)
            worker.join();

        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            CaseOutcome& outcome = outcomes[i];
            ++group.runs;
            if (outcome.failures.empty()) {
                ++group.passed;
            } else {
                ++group.failed;
                if (c.record)
                    nameRecord(*c.record, outcome.failures);
                group.failures.push_back(
                    {c.id(), joinSentences(outcome.failures), options_.replay ? options_.replay(c.id()) : c.id()});
            }
            if (!outcome.note.empty())
                group.notes.push_back(outcome.note);
            if (keep)
                keep(c, outcome);
        }
        group.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        report_.groups.push_back(std::move(group));
    }
};

}  // namespace

LevelPlan planFor(int level) {
    LevelPlan plan;
    const ASErr injected = kInjectedFault;
    switch (std::clamp(level, 1, 5)) {
        case 1:
            plan.recordsPerRoute = uniformHostileRecords();
            plan.enduranceCycles = 10;
            break;
        case 2:
            plan = {true, 60, {injected}, true, 150, 100};
            break;
        case 3:
            plan = {true, 400, {injected, kOutOfMemoryErr}, true, 1000, 300};
            break;
        case 4:
            plan = {true, 0, {injected}, true, 3000, 600};
            break;
        default:
            plan = {true, 0, {injected}, true, 5000, 1000};
            break;
    }
    return plan;
}

std::vector<CallFault> sweepFaults(const std::vector<std::string>& journal, std::size_t limit, ASErr code) {
    std::vector<CallFault> all;
    std::map<std::string, int> seen;
    std::vector<std::size_t> firsts;
    for (const auto& operation : journal) {
        if (operation == "SPBasicSuite.IsEqual")
            continue;
        int occurrence = ++seen[operation];
        if (occurrence == 1)
            firsts.push_back(all.size());
        all.push_back({operation, occurrence, code});
    }
    if (limit == 0 || all.size() <= limit)
        return all;
    std::set<std::size_t> chosen(firsts.begin(), firsts.end());
    // Then the last call of every operation: the one that closes a dialog or takes a preview back on Cancel.
    std::map<std::string, std::size_t> lasts;
    for (std::size_t i = 0; i < all.size(); ++i)
        lasts[all[i].operation] = i;
    for (const auto& [operation, index] : lasts)
        chosen.insert(index);
    // Then calls spread over the whole journal: the golden-ratio sequence fills it evenly at every count.
    for (std::size_t k = 1; chosen.size() < limit && k <= 4 * all.size(); ++k) {
        double position = static_cast<double>(k) * 0.6180339887498949;
        position -= static_cast<double>(static_cast<std::size_t>(position));
        chosen.insert(static_cast<std::size_t>(position * static_cast<double>(all.size())));
    }
    std::vector<CallFault> picked;
    for (std::size_t index : chosen)
        picked.push_back(all[index]);
    return picked;
}

ValidationReport validate(const ValidatorOptions& options) {
    return Validation(options).run();
}

}  // namespace simhost::validate
