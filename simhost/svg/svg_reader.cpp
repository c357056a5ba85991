// Reading an SVG file in stages over one context (read_context.hpp): the XML tree and its entities, the index
// of ids and patterns, the patterns' href chains, the swatches (with the deferred pass for tiles measured on
// the shapes they fill), the art outside <defs>, the current fill and the view, and the warnings.
#include "svg_reader.hpp"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/host_error.hpp"
#include "read_context.hpp"

namespace simhost::svg {

#ifndef SIMHOST_HAVE_PUGIXML

ReadResult readSvgText(std::string_view, const std::string& sourceName, const ReadOptions&) {
    throw InputError("cannot read " + sourceName + ": this build of tesselwright reads no SVG documents");
}

#else

namespace {

using namespace detail;

// The stages in order. `releaseAfterParsing`, when given, is the caller's copy of the text, released as soon
// as it is parsed.
ReadResult readStages(std::string_view text, std::string* releaseAfterParsing, const std::string& sourceName,
                      const ReadOptions& options) {
    ReadContext context(sourceName, options);
    parseXml(context, text);
    // The parsed file holds the text now: the caller's copy of a large file goes before the document
    // is built beside the parsed one.
    if (releaseAfterParsing != nullptr) {
        text = {};
        std::string().swap(*releaseAfterParsing);
    }
    expandEntities(context);
    pugi::xml_node root = context.xml.document_element();
    if (localName(root.name()) != "svg")
        context.fail("it is XML but not an SVG document (its outermost element is <" + std::string(root.name()) +
                     ">, not <svg>)");
    checkNesting(context, root);
    indexDocument(context, root);
    readStyleSheets(context, root);
    context.viewportWidth = viewport(root, "width", 2);
    context.viewportHeight = viewport(root, "height", 3);
    if (context.patternOrder.empty())
        context.fail("it holds no pattern swatches (no <pattern> element)");
    for (const std::string& id : context.patternOrder)
        resolvePattern(context, id);
    makeSwatches(context);
    if (context.swatchCount == 0 && !context.unusable.empty())
        context.fail("the pattern " + inQuotes(context.unusable.front().first) + " " +
                     context.unusable.front().second +
                     (context.patternOrder.size() > 1 ? ", and no other pattern makes a swatch" : ""));
    if (context.swatchCount == 0)
        context.fail(context.drawsNothing.empty() && !context.unsized.empty()
                         ? "the pattern " + inQuotes(context.unsized) +
                               " measures its tile by the bounding box of the shape it fills (patternUnits or "
                               "patternContentUnits \"objectBoundingBox\"), and no shape of the file fills with "
                               "it, so it makes no swatch, nor does any other; write "
                               "patternUnits=\"userSpaceOnUse\" with the tile's size"
                         : nothingToDraw(context));
    Style style;
    topLevel(context, root, Affine{}, style);
    setCurrentFill(context);
    fitViewToArtboard(context, root);
    finishWarnings(context);
    context.result.document.beginMessage();
    return std::move(context.result);
}

void refuseLargeFiles(std::size_t size, const std::string& sourceName) {
    if (size > kMaxDocumentBytes)
        throw InputError(tooLargeSentence(sourceName));
}

// A file's text, which the reader releases once it is parsed.
ReadResult readOwnedText(std::string& text, const std::string& sourceName, const ReadOptions& options) {
    refuseLargeFiles(text.size(), sourceName);
    if (isGzip(text))
        text = unpacked(text, sourceName);
    return readStages(text, &text, sourceName, options);
}

}  // namespace

ReadResult readSvgText(std::string_view text, const std::string& sourceName, const ReadOptions& options) {
    refuseLargeFiles(text.size(), sourceName);
    if (isGzip(text)) {
        std::string packed(text);
        return readOwnedText(packed, sourceName, options);
    }
    return readStages(text, nullptr, sourceName, options);
}

#endif

std::string tooLargeSentence(const std::string& name) {
    return name + ": the file is larger than 50 MiB, more than a document of swatches needs";
}

ReadResult readSvgFile(const std::filesystem::path& file, const ReadOptions& options) {
    const std::string name = file.string();
    std::error_code error;
    auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw InputError("cannot read the document " + name + ": there is no such file");
    if (error)
        throw InputError("cannot read the document " + name + ": " + error.message());
    if (std::filesystem::is_directory(status))
        throw InputError("cannot read the document " + name + ": it is a folder");
    if (!std::filesystem::is_regular_file(status))
        throw InputError("cannot read the document " + name + ": it is not a plain file");
    auto size = std::filesystem::file_size(file, error);
    if (!error && size > kMaxDocumentBytes)
        throw InputError(tooLargeSentence(name));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw InputError("cannot read the document " + name + ": " + std::generic_category().message(errno));
    std::string text;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() != static_cast<std::streamsize>(text.size()))
        throw InputError("cannot read the document " + name + ": it could not be read to its end");
#ifdef SIMHOST_HAVE_PUGIXML
    return readOwnedText(text, name, options);
#else
    return readSvgText(text, name, options);
#endif
}

}  // namespace simhost::svg
