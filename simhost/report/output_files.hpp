#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "render/render.hpp"
#include "report/large_json.hpp"

namespace simhost {

class Document;

// The three files a run writes: OUT.svg, OUT.png and the report OUT.json. They are written one after the
// other under temporary names and renamed when all are written, so a failure never leaves a half-written
// set behind; a name already taken by a folder is refused before anything is written.
class OutputFiles {
  public:
    explicit OutputFiles(std::filesystem::path stem) : stem_(std::move(stem)) {}

    std::filesystem::path svg() const { return withExtension(".svg"); }
    std::filesystem::path png() const { return withExtension(".png"); }
    std::filesystem::path json() const { return withExtension(".json"); }

    // Renders and writes; the report gains an "outputs" entry naming the files, and the arrays it holds of
    // `large` are written item by item. Throws HostError.
    void write(const Document& document, nlohmann::json report, const render::RenderOptions& options,
               LargeJson* large = nullptr);

    // Throws InputError when one of the files would replace `input`, a file the run reads (the user's
    // document, say), which a run must never overwrite: `what` names it in the sentence.
    void refuseToReplace(const std::filesystem::path& input, const std::string& what) const;

    // One line per file, for the user, saying they hold `what` ("the design", say).
    std::string describe(const std::string& what) const;

  private:
    std::filesystem::path withExtension(const char* extension) const;

    std::filesystem::path stem_;
    bool pngWritten_ = false;
};

}  // namespace simhost
