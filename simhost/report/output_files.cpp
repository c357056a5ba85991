/*
 * OutputFiles derives the SVG, PNG and report paths from one stem by appending extensions.
 * refuseToReplace checks those paths against the files a run reads. write renders the SVG, then
 * the PNG when cairo is built in, then the report, each into a ".part" file, renaming them onto
 * the real names only once all are written; any failure on the way removes every ".part". describe
 * reads pngWritten_, which only write sets, so it belongs after write.
 */
#include "output_files.hpp"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/host_error.hpp"
#include "document/document.hpp"

namespace simhost {

std::filesystem::path OutputFiles::withExtension(const char* extension) const {
    // Appended to the whole stem rather than replacing an extension: stem "out.v2" gives
    // "out.v2.svg", not "out.svg".
    return std::filesystem::path(stem_.string() + extension);
}

void OutputFiles::refuseToReplace(const std::filesystem::path& input, const std::string& what) const {
    for (const auto& file : {svg(), png(), json()}) {
        std::error_code error;
        // equivalent compares the files themselves, so a relative path and an absolute path to the
        // same file match; an error, such as an output that does not exist yet, counts as
        // different. The PNG is checked even in builds without cairo.
        const bool same = std::filesystem::equivalent(file, input, error);
        if (!error && same)
            throw InputError("--out " + stem_.string() + " would write " + file.string() + " over " + what + " " +
                             input.string() + ": give --out another name");
    }
}

void OutputFiles::write(const Document& document, nlohmann::json report, const render::RenderOptions& options,
                        LargeJson* large) {
    // Without cairo the PNG is absent here, so no check, rename or cleanup touches it.
    const std::vector<std::filesystem::path> files = {svg(),
#ifdef SIMHOST_HAVE_CAIRO
                                                      png(),
#endif
                                                      json()};
    std::error_code error;
    // A stem with no folder part writes to the current folder and leaves `error` clear.
    if (stem_.has_parent_path())
        std::filesystem::create_directories(stem_.parent_path(), error);
    if (error)
        throw HostError("cannot create the folder " + stem_.parent_path().string() + ": " + error.message());

    // A rename onto a folder would fail half-way through the set: refuse such a name first.
    for (const auto& file : files) {
        // symlink_status does not follow links: a symbolic link is accepted, and the rename
        // replaces the link itself. A path that does not exist sets `error` and is skipped.
        auto status = std::filesystem::symlink_status(file, error);
        if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
            !std::filesystem::is_symlink(status))
            throw HostError("cannot write " + file.string() + ": " +
                            (std::filesystem::is_directory(status) ? "a folder has that name"
                                                                   : "something other than a file has that name"));
    }

    auto temporary = [](const std::filesystem::path& file) {
        return std::filesystem::path(file.string() + ".part");
    };
    // Removes every ".part" of the set, including ones not yet made; failures are ignored.
    auto removeTemporaries = [&] {
        std::error_code ignored;
        for (const auto& written : files)
            std::filesystem::remove(temporary(written), ignored);
    };
    // Each file is made and written before the next is made, so that only one of them is in memory at a
    // time; the report goes straight to its file.
    auto writeOne = [&](const std::filesystem::path& file, const auto& writeTo) {
        try {
            // Cleared so an errno left by earlier code is not shown as the reason; the message
            // gets one only when errno was set during the write.
            errno = 0;
            std::ofstream out(temporary(file), std::ios::binary | std::ios::trunc);
            if (out)
                writeTo(out);
            // flush pushes out buffered bytes so a failed write shows before the file is closed.
            // Any exception, rendering errors included, removes the temporaries and is rethrown.
            if (!out || !out.flush()) {
                const int reason = errno;
                throw HostError("cannot write " + file.string() +
                                (reason != 0 ? ": " + std::generic_category().message(reason) : std::string()));
            }
        } catch (...) {
            removeTemporaries();
            throw;
        }
    };
    writeOne(svg(), [&](std::ostream& out) { render::writeSvg(out, document, options); });
#ifdef SIMHOST_HAVE_CAIRO
    writeOne(png(), [&](std::ostream& out) {
        std::vector<std::uint8_t> bytes = render::renderPng(document, options);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    pngWritten_ = true;
#endif
    nlohmann::json outputs = {{"svg", svg().filename().string()}, {"json", json().filename().string()}};
    // null when no PNG was written in this build.
    outputs["png"] = pngWritten_ ? nlohmann::json(png().filename().string()) : nlohmann::json();
    // Added before the report is written so it names its sibling files; `report` is a copy, so the
    // caller's value stays unchanged.
    report["outputs"] = outputs;
    writeOne(json(), [&](std::ostream& out) {
        // A name the plug-in cut inside a character must not cost the whole report: such bytes show as U+FFFD.
        if (large != nullptr)
            large->write(out, report);
        else
            out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        out << "\n";
    });

    // Renames happen only after all files have been written.
    for (const auto& file : files) {
        std::filesystem::rename(temporary(file), file, error);
        if (error) {
            removeTemporaries();
            throw HostError("cannot write " + file.string() + ": " + error.message());
        }
    }
}

std::string OutputFiles::describe(const std::string& what) const {
    // Full paths: the user may have started the program from anywhere.
    auto shown = [](const std::filesystem::path& file) {
        std::error_code error;
        auto full = std::filesystem::absolute(file, error);
        // Falls back to the path as given when it cannot be made absolute.
        return (error ? file : full.lexically_normal()).string();
    };
    std::string text = "Wrote " + what + " to " + shown(svg()) + "\n";
    if (pngWritten_)
        text += "          and " + shown(png()) + "\n";
    else
        text += "          (no PNG: this build of the host has no cairo)\n";
    text += "The report is " + shown(json()) + "\n";
    return text;
}

}  // namespace simhost
