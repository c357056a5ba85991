// `tesselwright validate`: the stand-in host turned examiner. Runs the plug-in through every flow a host
// drives, with each host call failing in turn, hostile records and long endurance, each case in a child
// process, and reports per group of cases what broke.
#include <charconv>
#include <fstream>
#include <iostream>
#include <random>

#include "commands.hpp"
#include "core/host_error.hpp"
#include "core/sanitizers.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "loader/plugin_module.hpp"
#include "process/child_process.hpp"
#include "validate/case_runner.hpp"
#include "validate/validator.hpp"

namespace tesselwright_cli {

namespace {

// Everything the validate options fill in. caseProcess and caseJournal are hidden options, used
// only when one case runs as a program of its own.
struct ValidateOptions {
    std::filesystem::path plugin;
    int level = 1;
    std::optional<std::filesystem::path> json;
    std::optional<uint64_t> seed;
    std::optional<std::string> only;
    // Seconds; runValidate turns them into milliseconds and scales them by kBuildSlowness.
    double timeout = 10;
    int jobs = 1;
    bool inProcess = false;
    std::optional<std::string> caseProcess;
    bool caseJournal = false;
    DocumentOptions document;
};

// The document every case starts from, read once; null for the built-in sample.
std::shared_ptr<const simhost::Document> startingDocument(const DocumentOptions& options) {
    // Null tells the validator to use its built-in sample.
    if (!options.file)
        return nullptr;
    // A throwaway host reads the file, so loadDocument reports an unusable document here; a copy
    // of the host's document outlives the host.
    simhost::Host host;
    loadDocument(host, options);
    return std::make_shared<const simhost::Document>(host.document());
}

// Slower builds (sanitizers) get more time per case and per hostile record.
constexpr double kBuildSlowness = simhost::kAddressSanitizer ? 5.0 : 1.0;

void runValidate(const ValidateOptions& options) {
    namespace v = simhost::validate;
    // The seed is drawn once, so every case, every replay command and the printed seed all share
    // the same value.
    const uint64_t seed = options.seed.value_or(std::random_device{}());
    v::ValidatorOptions validator;
    validator.plugin = options.plugin;
    validator.level = options.level;
    validator.seed = seed;
    // The default of 10 seconds becomes 10000 ms, or 50000 ms under AddressSanitizer, where
    // kBuildSlowness is 5.
    validator.timeLimit = std::chrono::milliseconds(static_cast<int64_t>(options.timeout * 1000 * kBuildSlowness));
    validator.recordSeconds = 1.0 * kBuildSlowness;

    // A case process runs one case and exits with that case's result; no report is printed or
    // written.
    if (options.caseProcess) {
        // One case of a validation started as a program of its own (where there is no fork).
        v::ExecutionOptions execution{options.plugin, seed, options.caseJournal, validator.recordSeconds,
                                      startingDocument(options.document)};
        setExitCode(v::caseProcessMain(v::parseCase(*options.caseProcess, seed), execution));
        return;
    }

    // A file that is no plug-in is said at once, not once per case.
    simhost::readPluginResources(options.plugin);

    // Each case starts from this one document, which is read once here rather than once per case.
    validator.document = startingDocument(options.document);
    validator.only = options.only;
    validator.jobs = options.jobs;
    validator.inProcess = options.inProcess;
    // With the program and these arguments, the validator can start cases as this same program
    // with the same plug-in, seed and document.
    validator.program = simhost::currentProgram();
    validator.caseArguments =
        v::caseProgramArguments(options.plugin, seed, options.document.file, options.document.current);
    // When the default plug-in is used, replay commands leave out --plugin.
    const bool defaultPlugin = options.plugin == defaultPluginPath();
    // Builds the command that reruns one failed case. The id and paths pass through shellWord, and
    // --plugin, --document and --current appear only when they differ from the defaults.
    validator.replay = [&](const std::string& id) {
        std::string command =
            "tesselwright validate --only " + v::shellWord(id) + " --seed " + std::to_string(seed);
        if (!defaultPlugin)
            command += " --plugin " + v::shellWord(options.plugin.string());
        if (options.document.file)
            command += " --document " + v::shellWord(options.document.file->string());
        if (!options.document.current.empty())
            command += " --current " + v::shellWord(options.document.current);
        return command;
    };
    validator.progress = &std::cerr;
    validator.progressIsTerminal = stderrIsTerminal();
    // The seed is printed only when it was drawn, because a given seed is already on the user's
    // command line.
    if (!options.seed)
        std::cerr << "validate: the seed is " << seed << " (--seed " << seed << " runs the same cases again)\n";

    v::ValidationReport report = v::validate(validator);
    v::printReport(std::cout, report);
    // The JSON is written after the text report, indented by 2. The stream is checked after
    // writing, so a failed open and a failed write both throw.
    if (options.json) {
        std::ofstream out(*options.json, std::ios::binary);
        out << v::reportJson(report).dump(2) << "\n";
        if (!out)
            throw simhost::HostError("cannot write the report " + options.json->string());
    }
    // A failed validation does not throw: the report and JSON are already out, and only the exit
    // code says it failed.
    if (!report.passed())
        setExitCode(1);
}

}  // namespace

// The options live in a shared_ptr because CLI11 writes into its members while parsing, after this
// function has returned, and the callback reads them then.
void addValidateCommand(CLI::App& app) {
    auto options = std::make_shared<ValidateOptions>();
    CLI::App* validate = app.add_subcommand(
        "validate",
        "Examines a plug-in: every flow a host drives, each host call failing in turn, hostile records and "
        "endurance, each case in a child process; exits 0 only when every case passed.");
    addPluginOption(*validate, options->plugin);
    validate
        ->add_option("--level", options->level,
                     "How deep to go: 1 runs every flow once with every check (seconds), 2 adds a sample of the "
                     "fault sweep (minutes), 5 the whole sweep, 10,000 hostile records and 1,000 cycles")
        ->type_name("1..5")
        ->check(CLI::Range(1, 5))
        ->capture_default_str();
    validate->add_option("--json", options->json, "Also writes the report as JSON to this file")
        ->type_name("FILE");
    validate
        ->add_option("--seed", options->seed,
                     "Seed of the host's random numbers and of the hostile records; without it one is drawn "
                     "and shown")
        ->type_name("SEED");
    validate
        ->add_option("--only", options->only,
                     "Runs one case alone, as a failure's replay command names it (GROUP:CASE, e.g. "
                     "flow:dialog-ok or control:frontRotate)")
        ->type_name("GROUP:CASE");
    validate->add_option("--timeout", options->timeout, "Seconds a case may take before it counts as hung")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.1, 3600.0))
        ->capture_default_str();
    validate->add_option("--jobs", options->jobs, "Cases run at once, each in a child process of its own")
        ->type_name("N")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    // --in-process runs cases one at a time in this process, so it cannot be combined with --jobs.
    validate
        ->add_flag("--in-process", options->inProcess,
                   "Runs every case in this one process, one after another, for where starting a program is "
                   "slow (under an emulator); the first case that crashes or hangs ends the validation, named")
        ->excludes("--jobs");
    addDocumentOptions(*validate, options->document);
    // An empty group hides these options from help; they come only from caseProgramArguments.
    validate->add_option("--case-process", options->caseProcess)->group("");
    validate->add_flag("--case-journal", options->caseJournal)->group("");

    validate->callback([options] { runValidate(*options); });
}

}  // namespace tesselwright_cli
