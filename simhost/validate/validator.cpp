/*
 * Runs a validation level: for each case group, casesAtLevel builds the cases, each case goes
 * through runIsolated on a small pool of threads, and the outcomes are tallied in case order into
 * one GroupResult that is appended to the report. The Flow group is run with journals kept, and
 * its outcomes are stored in baselines_, which casesAtLevel receives for the groups built after
 * it. The Fault and Suite groups then note which flows lacked a journal. Progress is drawn from
 * the workers under a mutex. When only is set, that single case is parsed and run as a group of
 * its own.
 */
#include "validator.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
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
        // With no stream the whole progress line is disabled, so workers may call update freely.
        if (out_ == nullptr)
            return;
        auto now = Clock::now();
        bool last = done == total;
        // A terminal redraws at most every 200 ms, a log gets a line at most every 15 s, and the
        // final count (done == total) is always shown.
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

// Sentences are joined with "; ", for example {"a", "b"} gives "a; b"; an empty list gives an
// empty string.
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
        // A jobs value below 1 is taken as 1 before forksCases decides.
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
        // A single case runs under its own group, with no level plan and no baselines.
        if (options_.only) {
            Case c = parseCase(*options_.only, options_.seed);
            runGroup(c.group, {c});
            return report_;
        }
        const LevelPlan plan = planFor(options_.level);
        for (const auto& group : kCaseGroups) {
            const auto cases = casesAtLevel(group.group, plan, baselines_, options_.seed);
            // An empty optional leaves the group out of the report entirely, with no row and no
            // note.
            if (!cases)
                continue;
            switch (group.group) {
                case CaseGroup::Flow:
                    // The flows' own runs are the baselines the fault and suite groups are made from.
                    runner_.execution.keepJournal = true;
                    runGroup(group.group, *cases,
                             [&](const Case& c, const CaseOutcome& outcome) { baselines_[c.flow] = outcome; });
                    runner_.execution.keepJournal = false;
                    // This note and noteSkipped both write into report_.groups.back(), so they
                    // must follow the runGroup that pushed the group.
                    noteJournalSizes();
                    break;
                case CaseGroup::Fault:
                case CaseGroup::Suite:
                    runGroup(group.group, *cases);
                    noteSkipped(group.group, skippedFlows(baselines_));
                    break;
                case CaseGroup::Control:
                case CaseGroup::Record:
                case CaseGroup::Endurance:
                    runGroup(group.group, *cases);
                    break;
            }
        }
        return report_;
    }

  private:
    // options_ is held by reference; validate builds and runs a Validation in one expression, so
    // the options outlive it.
    const ValidatorOptions& options_;
    RunnerOptions runner_;
    Progress progress_;
    ValidationReport report_;
    Baselines baselines_;

    // A hostile record's case that crashed or hung says so from outside the case, where the record is not
    // known: the sentence is completed with it.
    static void nameRecord(const HostileRecord& record, std::vector<std::string>& failures) {
        const std::string text = describeRecord(record);
        // A sentence that already contains the record's description is left alone, so the record
        // is never named twice.
        for (auto& failure : failures)
            if (failure.find(text) == std::string::npos)
                failure += " (on " + text + ")";
    }

    // Flows whose own run left no journal (it crashed or hung) have no calls to fault and no suites to take
    // away; the group says which were left out, and that it was skipped when none was left.
    static std::vector<std::string> skippedFlows(const Baselines& baselines) {
        std::vector<std::string> skipped;
        for (const auto& flow : standardFlows())
            if (auto found = baselines.find(flow.name); found == baselines.end() || found->second.journal.empty())
                skipped.push_back(flow.name);
        return skipped;
    }

    void noteJournalSizes() {
        std::string sizes;
        for (const auto& flow : standardFlows())
            sizes += (sizes.empty() ? "" : ", ") + flow.name + " " +
                     std::to_string(baselines_[flow.name].journal.size());
        report_.groups.back().notes.push_back("host calls per flow: " + sizes);
    }

    void noteSkipped(CaseGroup caseGroup, const std::vector<std::string>& skipped) {
        if (skipped.empty())
            return;
        auto& group = report_.groups.back();
        // Only when every standard flow is missing does the group get a skip reason, which the
        // table shows as skipped; a partial loss only adds a note listing the names.
        if (skipped.size() == standardFlows().size()) {
            group.skipped =
                "every flow failed on its own without a journal of host calls, so there was nothing "
                "to " +
                std::string(caseGroup == CaseGroup::Fault ? "fault" : "take away");
            group.notes.push_back("skipped: " + group.skipped);
            return;
        }
        std::string names;
        for (const auto& flow : skipped)
            names += (names.empty() ? "" : ", ") + flow;
        group.notes.push_back("skipped the flows that failed on their own without a journal of host calls: " +
                              names);
    }

    void runGroup(CaseGroup caseGroup, const std::vector<Case>& cases,
                  const std::function<void(const Case&, const CaseOutcome&)>& keep = {}) {
        const std::string name(groupName(caseGroup));
        GroupResult group;
        group.group = name;
        auto started = Clock::now();
        // Outcomes are indexed by case, so whichever worker finishes first, the tally below reads
        // them in case order.
        std::vector<CaseOutcome> outcomes(cases.size());
        std::atomic<std::size_t> next{0};
        std::mutex progress;
        std::size_t done = 0, failed = 0;
        // Each worker takes the next case and runs it in a child of its own; children are started from this
        // process only, and nothing in it but the workers runs meanwhile.
        auto work = [&] {
            // The atomic increment hands each index to exactly one worker, so outcomes[i] is
            // written without the lock; a worker stops once its index passes the end.
            for (std::size_t i = next++; i < cases.size(); i = next++) {
                // A copy per case keeps one case's longer limit from reaching the next.
                RunnerOptions runner = runner_;
                if (cases[i].cycles > 0)
                    runner.timeLimit = options_.timeLimit + std::chrono::milliseconds(2000) * cases[i].cycles;
                outcomes[i] = runIsolated(cases[i], runner);
                // The lock guards only the shared counters and the progress stream.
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
        // The calling thread is one of the workers, so only jobs - 1 threads are started.
        for (std::size_t j = 1; j < jobs; ++j)
            workers.emplace_back(work);
        work();
        for (auto& worker : workers)
            worker.join();

        // The tally runs after every worker has joined, so neither the report nor keep needs a
        // lock.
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
        // The time runs from before the first case to after the tally.
        group.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        report_.groups.push_back(std::move(group));
    }
};

}  // namespace

ValidationReport validate(const ValidatorOptions& options) {
    return Validation(options).run();
}

}  // namespace simhost::validate
