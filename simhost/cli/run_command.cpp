// `tesselwright run`: start-up, the settings dialog operated by the user's actions, "Go", shut-down; then
// the document as SVG and PNG and a JSON report of everything that happened.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.hpp"
#include "core/host_error.hpp"
#include "dialog/dialog_toolkit.hpp"
#include "dialog/script_files.hpp"
#include "dialog/user.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "loader/plugin_module.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"
#include "render/render.hpp"
#include "report/document_json.hpp"
#include "report/output_files.hpp"
#include "report/run_report.hpp"

namespace tesselwright_cli {

namespace {

// Turns the action options into the user's script, in the order they were given.
std::vector<simhost::UserAction> actionsInOrder(CLI::App& command) {
    std::vector<simhost::UserAction> actions;
    std::map<const CLI::Option*, std::size_t> used;
    // parse_order lists an option once for each time it appears, and used counts the appearances
    // so the n-th appearance takes the n-th result. With --type 39=6 --tumble --type 10=250, the
    // first --type takes "39=6" and the second takes "10=250". An appearance with no matching
    // result gets an empty value.
    for (const CLI::Option* option : command.parse_order()) {
        std::size_t occurrence = used[option]++;
        const auto& results = option->results();
        std::string value = occurrence < results.size() ? results[occurrence] : std::string();
        std::string name = option->get_name();
        // Options are matched by name with their dashes, and options that are not actions, such as
        // --out or --seed, match no branch and add nothing.
        if (name == "--preset") {
            actions.push_back(simhost::UserAction::choose(simhost::product::kPresetsPopup, value));
        } else if (name == "--tumble") {
            actions.push_back(simhost::UserAction::press(simhost::product::kTumbleButton));
        } else if (name == "--shuffle") {
            actions.push_back(simhost::UserAction::press(simhost::product::kShuffleButton));
        } else if (name == "--page") {
            actions.push_back(simhost::UserAction::page(value));
        } else if (name == "--type") {
            // These go through the script parser with the verb put in front, so a command-line
            // action and a script line such as "type 10=250" read the same way.
            actions.push_back(simhost::UserAction::parse("type " + value));
        } else if (name == "--tick") {
            actions.push_back(simhost::UserAction::parse("tick " + value));
        } else if (name == "--untick") {
            actions.push_back(simhost::UserAction::parse("untick " + value));
        } else if (name == "--choose") {
            actions.push_back(simhost::UserAction::parse("choose " + value));
        } else if (name == "--drag") {
            actions.push_back(simhost::UserAction::parse("drag " + value));
        } else if (name == "--move") {
            actions.push_back(simhost::UserAction::parse("move " + value));
        } else if (name == "--pan") {
            actions.push_back(simhost::UserAction::parse("pan " + value));
        } else if (name == "--ok") {
            actions.push_back(simhost::UserAction::ok());
        } else if (name == "--cancel") {
            actions.push_back(simhost::UserAction::cancel());
        } else if (name == "--script") {
            // "-" is the standard input, so that a script can come with its command (a here-document).
            std::vector<simhost::UserAction> script;
            if (value == "-") {
                std::ostringstream text;
                // The whole of standard input is read here, so a second "--script -" finds it
                // already read.
                text << std::cin.rdbuf();
                script = simhost::parseScript(text.str(), "the script on standard input");
            } else {
                script = simhost::readScript(value);
            }
            // A script's actions go in where --script stands among the other actions.
            for (auto& action : script)
                actions.push_back(std::move(action));
        }
    }
    return actions;
}

// The part of a frame's name that says which action it follows: "tumble" for the button captioned
// Tumble, "type-39=6", "choose-90=multiply", "page-size"; only characters every file system takes.
std::string actionWords(const simhost::Dialog& dialog, const simhost::UserAction& action) {
    // A press is named by its button's caption when the button has one; every other action uses
    // its own description.
    std::string words = action.describe();
    if (action.kind == simhost::UserAction::Kind::Press) {
        const simhost::Item* button = dialog.item(action.item);
        if (button != nullptr && !button->displayText().empty())
            words = button->displayText();
    }
    std::string out;
    // Kept characters are lower-cased, and any other run becomes one dash, never at the start.
    // "Color mix" gives "color-mix".
    for (unsigned char c : words) {
        const bool kept = std::isalnum(c) || c == '=' || c == ',' || c == '.' || c == '#' || c == '+' || c == '-';
        if (kept)
            out += static_cast<char>(std::tolower(c));
        // A run of anything else is one dash, and none right after '=' (popup entries begin with a space).
        else if (!out.empty() && out.back() != '-' && out.back() != '=')
            out += '-';
    }
    // Names are cut to 48 characters, then trailing dashes and dots go, so the name never ends in
    // "." before its extension. A name left empty becomes "action".
    constexpr std::size_t kLongest = 48;
    if (out.size() > kLongest)
        out.resize(kLongest);
    while (!out.empty() && (out.back() == '-' || out.back() == '.'))
        out.pop_back();
    return out.empty() ? "action" : out;
}

// frame-NNN.png (as earlier versions wrote them) or frame-NNN-WORDS.png, .svg alike.
bool isFrameName(const std::string& name) {
    if (!name.starts_with("frame-") || !(name.ends_with(".png") || name.ends_with(".svg")))
        return false;
    // The middle is what lies between "frame-" (6 characters) and the 4-character extension.
    // "frame-" and ".png" or ".svg" cannot overlap, so a name that passed the first test is at
    // least 10 long and the subtraction cannot wrap.
    const std::string middle = name.substr(6, name.size() - 10);
    // The digits run to the first '-' or to the end and must number at least 3.
    // "frame-001-tumble.png" passes, while "frame-12.png" and "frame-.png" do not.
    const std::size_t digits = std::min(middle.find('-'), middle.size());
    return digits >= 3 && std::all_of(middle.begin(), middle.begin() + static_cast<std::ptrdiff_t>(digits),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

// Frames of an earlier run in the same folder would read as this run's; only files named as frames go.
void removeEarlierFrames(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that cannot be listed gives an empty listing, and a file that cannot be removed is
    // left; neither fails the run.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (isFrameName(entry.path().filename().string()) && entry.is_regular_file(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

}  // namespace

FilterRun runTheFilter(const RunOptions& options) {
    FilterRun run;
    // The host lives in a unique_ptr owned by FilterRun so that it, with its document and journal,
    // outlives this function for the report.
    run.host = std::make_unique<simhost::Host>();
    simhost::Host& host = *run.host;
    host.dialogs().throwWith(simhost::product::kTumbleButton);
    loadDocument(host, options.document);
    // A seed drawn here is kept in run.seed so it can be shown afterwards for a repeat run.
    run.seed = options.seed.value_or(std::random_device{}());
    host.random().reseed(run.seed);
    // A file of random numbers is loaded after the reseed, and --random cannot be given together
    // with --seed.
    if (options.randomFile)
        host.random().script(simhost::readRandomNumbers(*options.randomFile));
    host.loadPlugin(options.plugin);

    // What the report tells of the document before the run; a copy of the whole document would double
    // the memory a large one takes.
    if (options.reported) {
        run.before = simhost::rememberBefore(host.document());
    } else {
        // Without a report, the journal is told not to keep what it records.
        host.journal().keep(false);
    }
    simhost::OutputFiles outputs(options.out);
    // Neither input file may be overwritten by an output file.
    if (options.document.file)
        outputs.refuseToReplace(*options.document.file, "the document");
    if (options.randomFile)
        outputs.refuseToReplace(*options.randomFile, "the random numbers' file");
    const simhost::render::RenderOptions render = renderOptions(options);

    if (options.framesDir) {
        std::error_code error;
        // An empty folder name is refused before create_directories is tried.
        if (options.framesDir->empty())
            throw simhost::HostError("--frames needs the name of a folder");
        std::filesystem::create_directories(*options.framesDir, error);
        // create_directories reports no error when the folder is already there; the is_directory
        // test catches a file of that name.
        if (error || !std::filesystem::is_directory(*options.framesDir))
            throw simhost::HostError(
                "cannot make the folder " + options.framesDir->string() +
                " for the frames: " + (error ? error.message() : std::string("a file has that name")));
        removeEarlierFrames(*options.framesDir);
    }
    // The preview when the settings dialog opens, then after every action: frame-000-open.png,
    // frame-001-tumble.png, ...
    int frame = 0;
    // frame is captured by reference and counts up across calls. %03d gives "000" onward, and past
    // 999 it grows to 4 digits, which isFrameName still accepts.
    auto writeFrame = [&](const std::string& words) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", frame++);
        const std::string name = std::string("frame-") + number + "-" + words;
#ifdef SIMHOST_HAVE_CAIRO
        auto png = simhost::render::renderPng(host.document(), render);
        simhost::render::writeFile(*options.framesDir / (name + ".png"), png);
#else
        simhost::render::writeFile(*options.framesDir / (name + ".svg"),
                                   simhost::render::renderSvg(host.document(), render));
#endif
    };
    // Said while the run goes on, so that it stands beside the action in a long script's output.
    host.dialogs().onNotice([](const simhost::Dialog&, const std::string& notice) {
        std::cerr << "tesselwright: note: " << notice << "\n";
    });

    run.started = host.startup();
    // Assignments, frames, the dialog script, parameters and Go happen only after a start-up that
    // returned kNoErr.
    if (run.started == kNoErr) {
        // A host replaying a recorded action already holds the record: the plug-in makes it with its
        // defaults (the user closes that dialog at once), then the recorded fields are set.
        applyAssignments(host, options.assignments);
        // Frames follow the user's own dialog only, not the one a replayed record closes at once.
        if (options.framesDir) {
            // Frames are taken only for the settings dialog, identified by its name: "open" when
            // it appears, then one frame after each action on it.
            host.dialogs().onOpen([&](const simhost::Dialog& dialog) {
                if (dialog.name() == simhost::product::kSettingsDialogName)
                    writeFrame("open");
            });
            host.dialogs().onAction([&](const simhost::Dialog& dialog, const simhost::UserAction& action) {
                if (dialog.name() == simhost::product::kSettingsDialogName)
                    writeFrame(actionWords(dialog, action));
            });
        }
        // The actions are given to the dialog before getParameters, which is the call that shows
        // it.
        host.dialogs().script(simhost::product::kSettingsDialogName, options.actions);
        run.parameters = host.getParameters();
        // Go runs only when getParameters returned kNoErr, and only then is ran set, so a
        // cancelled dialog leaves ran false.
        if (run.parameters == kNoErr) {
            run.went = host.go();
            run.ran = true;
        }
    }
    // Shutdown runs whatever happened before, even after a failed start-up.
    host.shutdown();
    // What the plug-in keeps after Shutdown stays with the host for the rest of a session: say so, not only
    // in the report's ledger.
    for (const auto& [kind, count] : host.ledger().outstanding())
        std::cerr << "tesselwright: after Shutdown the plug-in still holds " << count << " " << kind
                  << (count == 1 ? "" : "s") << "\n";

    // The failures are joined with "; " into one HostError thrown after shutdown: failures "a" and
    // "b" give "a; b". No FilterRun is returned, so runFilter writes no files.
    if (!host.failures().empty()) {
        std::string message = host.failures().front();
        for (std::size_t i = 1; i < host.failures().size(); ++i)
            message += "; " + host.failures()[i];
        throw simhost::HostError(message);
    }
    return run;
}

namespace {

void runFilter(const RunOptions& options) {
    FilterRun run = runTheFilter(options);
    simhost::Host& host = *run.host;
    host.dialogs().throwWith(simhost::product::kTumbleButton);
    const simhost::DocumentBefore& before = run.before;
    simhost::OutputFiles outputs(options.out);
    // randomFile.has_value() tells the report whether the numbers came from a file rather than the
    // seed.
    simhost::RunSummary summary{run.seed, options.randomFile.has_value(), run.ran, run.parameters, run.went};
    simhost::LargeJson large;
    nlohmann::json report = simhost::runReport(host, before, summary, large);
    outputs.write(host.document(), std::move(report), renderOptions(options), &large);

    // Say what the pictures hold: a cancelled or empty run still writes the document, unchanged.
    std::string what = "the design";
    // The order of the tests matters: a failed start-up is named first, then a dialog that did not
    // lead to Go. Last comes a run whose top-level art count did not rise above the count before.
    if (run.started != kNoErr)
        what = "the document (the plug-in did not start, so nothing was designed)";
    else if (!run.ran)
        what = "the document, unchanged (the settings dialog was cancelled, so nothing was designed)";
    else if (host.document().topLevelArt().size() <= before.topLevelArt)
        what = "the document (the plug-in made no new art: see the record's values in the report)";
    std::cout << outputs.describe(what);
    // The seed is shown only when it was drawn rather than given, and only when the run drew
    // random numbers.
    if (options.randomFile)
        std::cout << "The host's random numbers came from " << options.randomFile->string() << "\n";
    else if (!options.seed && host.random().drawn() > 0)
        std::cout << "The random seed was " << run.seed << ": run again with --seed " << run.seed
                  << " for the same result\n";
    // A failed start-up still writes the files, but the exit code becomes 1.
    if (run.started != kNoErr)
        setExitCode(1);
}

}  // namespace

simhost::render::RenderOptions renderOptions(const RunOptions& options) {
    simhost::render::RenderOptions render;
    // The pictures are square, --size pixels on each side.
    render.width = render.height = options.size;
    return render;
}

void addRunCommand(CLI::App& app) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* run =
        app.add_subcommand("run",
                           "Runs the filter on the built-in sample document (or --document FILE.svg): start-up, "
                           "the settings dialog (OK unless the "
                           "actions say otherwise), Go; writes OUT.svg, OUT.png and the report OUT.json.");
    addPluginOption(*run, options->plugin);
    run->add_option("--out", options->out,
                    "Where to write: OUT.svg, OUT.png and OUT.json (OUT may name a folder on the way, as in "
                    "out/design)")
        ->type_name("OUT")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](const std::string& text) {
                std::filesystem::path out(text);
                // An empty OUT, one ending in a separator (no filename), "." or ".." is refused,
                // since the extensions are added to OUT's file name. "out/" fails, while
                // "out/design" passes.
                if (text.empty() || !out.has_filename() || out.filename() == "." || out.filename() == "..")
                    return "give the files' name without its extension, such as out/design, not \"" + text + "\"";
                return std::string();
            },
            ""));
    // The --seed option is kept so that --random can be declared to exclude it, which makes giving
    // both a command-line error.
    auto* seed =
        run->add_option("--seed", options->seed,
                        "Seed of the host's random numbers (a whole number from 0 to 18446744073709551615); the "
                        "same seed gives the same run. Without it a seed is drawn, and shown when the run used "
                        "random numbers")
            ->type_name("SEED")
            ->check(seedCheck());
    run->add_option("--random", options->randomFile,
                    "A file of random numbers in [0, 1), one per line, used in order instead of the generator")
        ->type_name("FILE")
        ->excludes(seed);
    run->add_option("--set", options->assignments,
                    "Sets a field of the record before the run (repeatable); tesselwright fields lists them")
        ->type_name("FIELD=VALUE");
    run->add_option("--size", options->size, "Width and height of the pictures in pixels, 16 to 8000")
        ->type_name("PIXELS")
        ->check(wholeNumberCheck(16, 8000, "the picture size"))
        ->capture_default_str();
    run->add_option("--frames", options->framesDir,
                    "Writes the preview when the dialog opens (frame-000-open.png) and after every action "
                    "(frame-001-tumble.png, ...) into this folder, replacing the frames of an earlier run (frames "
                    "written before a failing action stay, to show how far the run got)")
        ->type_name("DIR");
    addDocumentOptions(*run, options->document);

    auto group = "User actions (performed in the order given; tesselwright dialog --items lists the IDs)";
    // take_all with expected(1) makes each appearance take one value and keeps them all. This way
    // results line up with appearances, as actionsInOrder needs.
    run->add_option("--preset")
        ->type_name("NAME")
        ->description("Chooses a preset, e.g. \"Color mix\" (case does not matter)")
        ->group(group)
        ->take_all()
        ->expected(1);
    // TakeAll keeps every appearance of a repeated flag, so pressing twice means two entries in
    // parse order.
    run->add_flag("--tumble")
        ->description("Presses \"Tumble\"")
        ->group(group)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    run->add_flag("--shuffle")
        ->description("Presses \"Shuffle\"")
        ->group(group)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    run->add_option("--page")
        ->type_name("PAGE")
        ->description("Shows a page: Front, Behind, Size, Tweak or Settings (case does not matter)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // A page is accepted only when matchName finds exactly one fit; a name that fits
                // none or several is refused with the list of pages.
                if (simhost::matchName({"Front", "Behind", "Size", "Tweak", "Settings"}, text).fits.size() == 1)
                    return std::string();
                return "there is no page \"" + text + "\"; the pages are Front, Behind, Size, Tweak and Settings";
            },
            ""))
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--type")
        ->type_name("ID=VALUE")
        ->description("Types a value into a spin edit (held within its range, and said so when it is)")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--tick")
        ->type_name("ID")
        ->description("Ticks a check box")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--untick")
        ->type_name("ID")
        ->description("Unticks a check box")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--choose")
        ->type_name("ID=TEXT")
        ->description("Chooses a popup entry, e.g. 90=Multiply (case does not matter)")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--drag")
        ->type_name("ID=H,V")
        ->description("Drags a drag button to a point of the document view")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--move")
        ->type_name("DX,DY")
        ->description("Moves the dialog")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_option("--pan")
        ->type_name("X,Y")
        ->description(
            "Scrolls the document's view so that its centre is the artwork point X,Y (the drag buttons "
            "read their points through the view)")
        ->group(group)
        ->take_all()
        ->expected(1);
    run->add_flag("--ok")
        ->description("Presses OK (the default at the end)")
        ->group(group)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    run->add_flag("--cancel")
        ->description("Presses Cancel")
        ->group(group)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    run->add_option("--script")
        ->type_name("FILE")
        ->description(
            "A file of actions, one per line (e.g. \"press 81\", \"type 10=250\"); - for the standard input")
        ->group(group)
        ->take_all()
        ->expected(1);

    // The actions are gathered in the callback because parse_order is complete only once parsing
    // has finished.
    run->callback([run, options] {
        options->actions = actionsInOrder(*run);
        runFilter(*options);
    });
}

}  // namespace tesselwright_cli
