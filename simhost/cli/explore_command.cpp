// `tesselwright explore`: a sheet of Tumble's throws from one set of starting settings, each thrown by an
// ordinary `tesselwright run` with a seed of its own, side by side, with the command that remakes each.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "commands.hpp"
#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "dialog/user.hpp"
#include "explore/sheet.hpp"
#include "explore/throws.hpp"
#include "host/host.hpp"
#include "process/child_process.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"
#include "render/render.hpp"

namespace tesselwright_cli {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The plugin field always holds a path, either the default or the one given. pluginGiven tells
// whether --plugin was actually passed, and the callback sets it after parsing.
struct ExploreOptions {
    fs::path plugin;
    bool pluginGiven = false;
    std::optional<std::string> preset;
    int count = 12;
    std::optional<std::uint64_t> seed;
    int size = 240;
    DocumentOptions document;
    std::vector<std::string> assignments;
    std::string out = "out/explore";
};

// The plug-in path is copied only when it was given on the command line. Seed, count, size and the
// output folder are not part of the starting settings.
simhost::explore::StartingSettings startingSettings(const ExploreOptions& options) {
    simhost::explore::StartingSettings settings;
    if (options.pluginGiven)
        settings.plugin = options.plugin;
    settings.document = options.document.file;
    settings.current = options.document.current;
    settings.assignments = options.assignments;
    settings.preset = options.preset;
    return settings;
}

// Everything the throws will start from, tried once here before anything is written: the plug-in, the
// document, the fields and the preset. What does not fit is the user's to mend (exit code 2).
void checkStartingSettings(const ExploreOptions& options) {
    // The host here is throwaway and used only to try the inputs; nothing from it is kept.
    simhost::Host host;
    loadDocument(host, options.document);
    try {
        host.loadPlugin(options.plugin);
        if (host.startup() != kNoErr)
            throw simhost::HostError("the plug-in " + options.plugin.string() + " did not start");
        applyAssignments(host, options.assignments);
        if (options.preset) {
            // The preset is chosen in the dialog and the dialog is then cancelled, so the plug-in
            // reacts to the preset without designing anything.
            host.dialogs().script(simhost::product::kSettingsDialogName,
                                  {simhost::UserAction::choose(simhost::product::kPresetsPopup, *options.preset),
                                   simhost::UserAction::cancel()});
            host.getParameters();
        }
        host.shutdown();
    } catch (const simhost::HostError& error) {
        // Host errors raised while trying the inputs become InputError, so they count as the
        // user's mistake rather than a host failure.
        throw simhost::InputError(error.what());
    }
    // Problems the host recorded without throwing are also turned away, and only the first one is
    // reported.
    if (!host.failures().empty())
        throw simhost::InputError(host.failures().front());
}

// The folder's own files, made in a hidden folder inside it and moved in at the end, so that a failed sheet
// leaves the folder as it was.
class SheetFolder {
  public:
    // An existing file at the path is rejected before any directory is made. A folder that already
    // exists is accepted and is left in place when the sheet fails.
    explicit SheetFolder(fs::path folder) : folder_(std::move(folder)) {
        std::error_code error;
        if (fs::exists(folder_, error) && !fs::is_directory(folder_, error))
            throw simhost::InputError("--out " + folder_.string() + " is a file; give the name of a folder");
        // made_ is true only when this call actually created the folder, so the destructor never
        // removes a folder that was already there.
        made_ = fs::create_directories(folder_, error);
        if (error)
            throw simhost::HostError("cannot make the folder " + folder_.string() + ": " + error.message());
        // The staging name ends in a random number, and a leftover folder that happens to have the
        // same name is cleared first.
        staging_ = folder_ / (".explore-" + std::to_string(std::random_device{}()));
        fs::remove_all(staging_, error);
        fs::create_directory(staging_, error);
        if (error)
            throw simhost::HostError("cannot make the folder " + staging_.string() + ": " + error.message());
    }
    SheetFolder(const SheetFolder&) = delete;
    SheetFolder& operator=(const SheetFolder&) = delete;
    // The staging folder is removed in every case; after keep() it holds nothing, since its
    // entries have been moved out.
    ~SheetFolder() {
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
        if (made_ && !kept_)
            fs::remove(folder_, ignored);  // only when empty
    }

    const fs::path& staging() const { return staging_; }

    // Moves the new files in, after removing the throws of an earlier sheet (a larger one would leave some).
    void keep() {
        // regex_match has to match the whole file name, so only names like throw-7.png or
        // throw-12.svg are removed. Example: a new 12-throw sheet over an earlier 20-throw sheet
        // removes throw-13 to throw-20, which would otherwise linger.
        static const std::regex earlierThrow(R"(throw-[0-9]+\.(png|svg))");
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder_, ignored))
            if (std::regex_match(entry.path().filename().string(), earlierThrow))
                fs::remove(entry.path(), ignored);
        // This iterator has no error_code and throws if the staging folder cannot be read. A
        // failed rename stops the move partway, with kept_ still false.
        for (const auto& entry : fs::directory_iterator(staging_)) {
            std::error_code error;
            fs::rename(entry.path(), folder_ / entry.path().filename(), error);
            if (error)
                throw simhost::HostError("cannot move " + entry.path().string() + " into " + folder_.string() +
                                         ": " + error.message());
        }
        kept_ = true;
    }

  private:
    fs::path folder_;
    fs::path staging_;
    bool made_ = false;
    bool kept_ = false;
};

void writeText(const fs::path& file, const std::string& text) {
    simhost::render::writeFile(file, text);
}

// Redrawn in place on a terminal; on a log, a line now and then and the last.
class ProgressLine {
  public:
    // The interval and the in-place redraw are chosen once, from whether stderr is a terminal when
    // the line is made.
    explicit ProgressLine(int count) : count_(count), terminal_(stderrIsTerminal()), started_(Clock::now()) {}

    void show(int done) {
        const auto now = Clock::now();
        const bool last = done == count_;
        // Updates are throttled to one per 100 ms on a terminal and one per 10 s otherwise. The
        // final count is always shown, whatever the interval.
        if (!last && now - shown_ < (terminal_ ? std::chrono::milliseconds(100) : std::chrono::seconds(10)))
            return;
        shown_ = now;
        char text[120];
        std::snprintf(text, sizeof text, "explore: %d of %d throws made, %.1f s", done, count_,
                      std::chrono::duration<double>(now - started_).count());
        if (terminal_)
            std::cerr << "\r" << text << "\x1b[K" << (last ? "\n" : "") << std::flush;
        else
            std::cerr << text << "\n" << std::flush;
    }

  private:
    int count_;
    bool terminal_;
    Clock::time_point started_;
    Clock::time_point shown_{};
};

// A throw made here as its command (`tesselwright run ... --tumble --seed S`) makes it, through the run's own
// filter and writers, so that the command remakes its files byte for byte. Its picture goes into the sheet
// straight away.
nlohmann::json makeThrow(const ExploreOptions& options, const simhost::explore::ThrowOutcome& toMake,
                         const simhost::explore::SheetPicture& sheet) {
    // The run options match what the remaking command would pass, so the output files come out the
    // same.
    RunOptions run;
    run.plugin = options.plugin;
    run.document = options.document;
    run.assignments = options.assignments;
    run.seed = toMake.seed;
    run.size = options.size;
    // run.out is the picture path without its extension; for example, a picture at
    // dir/throw-03.png gives dir/throw-03.
    run.out = (toMake.png.parent_path() / toMake.png.stem()).string();
    run.reported = false;
    // The preset is chosen before the tumble button is pressed, so each throw starts from the
    // preset.
    if (options.preset)
        run.actions.push_back(simhost::UserAction::choose(simhost::product::kPresetsPopup, *options.preset));
    run.actions.push_back(simhost::UserAction::press(simhost::product::kTumbleButton));
    FilterRun made = runTheFilter(run);
    if (made.started != kNoErr)
        throw simhost::HostError("the plug-in did not start");
    if (!made.ran)
        throw simhost::HostError("the plug-in did not design anything: its settings dialog ended without OK");

    // Both files are rendered from the designed document with the same render options, and the
    // same decoded image is also drawn into the sheet at the throw's number.
    const simhost::Document& document = made.host->document();
    const simhost::render::RenderOptions render = renderOptions(run);
    simhost::render::writeFile(toMake.svg, simhost::render::renderSvg(document, render));
    const simhost::render::Image picture = simhost::render::renderImage(document, render);
    const std::vector<std::uint8_t> png = simhost::render::encodePng(picture);
    simhost::render::writeFile(toMake.png, png);
    sheet.drawPicture(toMake.number, picture);
    // The returned JSON of the plug-in's parameters is the throw's record.
    return simhost::parametersToJson(made.host->parameters());
}

// In the order a reader wants them: the sheet's seed, then each throw's number, seed, command and record.
nlohmann::ordered_json sheetJson(const std::vector<simhost::explore::ThrowOutcome>& throws,
                                 std::uint64_t sheetSeed) {
    // ordered_json keeps keys in insertion order, so the file reads seed first and, in each throw,
    // number, seed, command and record.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& one : throws)
        list.push_back(
            {{"number", one.number}, {"seed", one.seed}, {"command", one.command}, {"record", one.record}});
    return nlohmann::ordered_json{{"seed", sheetSeed}, {"throws", list}};
}

void explore(const ExploreOptions& options) {
    // The inputs are tried before the output folder is made, so bad input leaves the disk
    // untouched.
    checkStartingSettings(options);
    std::random_device device;
    // A drawn seed is as short as a throw's, to be read off the sheet and typed again.
    const std::uint64_t sheetSeed = options.seed.value_or(
        std::uniform_int_distribution<std::uint64_t>(0, simhost::explore::kLargestThrowSeed)(device));

    SheetFolder folder(options.out);
    std::vector<std::uint64_t> seeds;
    // Each throw's seed comes only from the sheet seed and the throw's number, so the same --seed
    // and --count give the same seeds.
    for (int number = 1; number <= options.count; ++number)
        seeds.push_back(simhost::explore::throwSeed(sheetSeed, number));
    simhost::explore::SheetPicture sheet(seeds, options.size, sheetSeed);
    ProgressLine progress(options.count);
    progress.show(0);
    simhost::explore::ThrowRun run;
    run.makeHere = [&](const simhost::explore::ThrowOutcome& toMake) { return makeThrow(options, toMake, sheet); };
    run.folder = folder.staging();
    run.sheetSeed = sheetSeed;
    run.count = options.count;
    // hardware_concurrency may return 0, so at least one job is always used.
    run.jobs = std::max(1u, std::thread::hardware_concurrency());
    // The sheet's frame is drawn when the throws start, and each finished throw marks its picture
    // as drawn and advances the progress line.
    run.started = [&] { sheet.drawFrame(); };
    run.ended = [&](const simhost::explore::ThrowOutcome& ended, int done) {
        sheet.pictureDrawn(ended.number);
        progress.show(done);
    };
    std::vector<simhost::explore::ThrowOutcome> throws;
    try {
        throws = simhost::explore::runThrows(startingSettings(options), run);
    } catch (const simhost::HostError& error) {
        // The newline ends an unfinished progress line before the error message is shown. The
        // SheetFolder destructor then discards the staging folder.
        std::cerr << "\n";
        throw simhost::HostError(std::string(error.what()) + "; nothing was written");
    }

    // The sheet, its page and its JSON go into staging alongside the throws, so keep() moves
    // everything into the folder in one step.
    const auto png = sheet.png();
    simhost::render::writeFile(folder.staging() / "sheet.png", png);
    writeText(folder.staging() / "index.html", simhost::explore::sheetPage(throws, sheetSeed));
    writeText(folder.staging() / "explore.json", sheetJson(throws, sheetSeed).dump(2) + "\n");
    folder.keep();

    const fs::path out(options.out);
    // The paths printed are the final locations inside --out, not the staging ones.
    std::cout << "The sheet:      " << (out / "sheet.png").string() << "\n"
              << "Its page:       " << (out / "index.html").string()
              << " (each throw with the command that remakes it)\n"
              << "Every record:   " << (out / "explore.json").string() << "\n"
              << "Each throw:     " << (out / simhost::explore::throwName(1, options.count)).string()
              << ".png and .svg, to " << simhost::explore::throwName(options.count, options.count) << "\n";
    // The seed is printed only when it was drawn, since a given seed is already known to the user.
    if (!options.seed)
        std::cout << "The sheet's seed was " << sheetSeed << ": explore again with --seed " << sheetSeed
                  << " for the same sheet\n";
}

}  // namespace

void addExploreCommand(CLI::App& app) {
    // The options live in a shared_ptr captured by the callback, so they outlive this function
    // until the command runs.
    auto options = std::make_shared<ExploreOptions>();
    CLI::App* command = app.add_subcommand(
        "explore",
        "Throws Tumble many times from the same starting settings, each throw an ordinary run with a seed of its "
        "own, in parallel; writes DIR/sheet.png (every throw, numbered, with its seed), DIR/throw-NN.png and "
        ".svg, DIR/index.html (each throw with the command that remakes it) and DIR/explore.json (their "
        "records).");
    addPluginOption(*command, options->plugin);
    command->add_option("--preset", options->preset, "The preset every throw starts from, e.g. \"Color mix\"")
        ->type_name("NAME");
    command->add_option("--count", options->count, "How many throws, 1 to 100")
        ->type_name("N")
        ->check(wholeNumberCheck(1, 100, "the number of throws"))
        ->capture_default_str();
    command
        ->add_option("--seed", options->seed,
                     "The sheet's seed, from which each throw's own seed is derived; without it one is drawn "
                     "and shown")
        ->type_name("SEED")
        ->check(seedCheck());
    command->add_option("--size", options->size, "Width and height of each throw's picture in pixels, 32 to 1000")
        ->type_name("PIXELS")
        ->check(wholeNumberCheck(32, 1000, "the thumbnail size"))
        ->capture_default_str();
    command
        ->add_option("--set", options->assignments,
                     "Sets a field of the record before every throw (repeatable); tesselwright fields lists them")
        ->type_name("FIELD=VALUE");
    command->add_option("--out", options->out, "The folder to write into")
        ->type_name("DIR")
        ->capture_default_str();
    addDocumentOptions(*command, options->document);
    // The command pointer is captured so the callback can ask CLI11 whether --plugin appeared on
    // the command line.
    command->callback([options, command] {
        options->pluginGiven = command->get_option("--plugin")->count() > 0;
        explore(*options);
    });
}

}  // namespace tesselwright_cli
