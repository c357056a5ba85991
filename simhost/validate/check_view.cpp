/*
 * Takes three read-only readings of the host for the checks: the document as JSON without its
 * views and redraws, the counts and swatch colours a design starts from, and a copy of the
 * parameter record's words. Each call reads the host afresh, so the caller sets the moment by when
 * it calls.
 */
#include "check_view.hpp"

#include <cstring>

#include "document/document.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"
#include "report/document_json.hpp"

namespace simhost::validate {

nlohmann::json documentSnapshot(Host& host) {
    // Views and redraws are the host's window on the document, not its contents.
    nlohmann::json document = documentToJson(host.document());
    document.erase("views");
    document.erase("redraws");
    return {{"document", document}, {"swatches", swatchColours(host.document())}};
}

DesignStart designStart(Host& host) {
    const Document& document = host.document();
    return {document.topLevelArt().size(), document.symbols().size(), document.namedStyles().size(),
            swatchColours(document)};
}

std::vector<uint32_t> recordWords(Host& host) {
    AIMdMemoryHandle record = host.parameters();
    // A missing, dead or too-short handle gives an empty vector rather than a partial read.
    if (record == nullptr || !host.memory().isHandle(record) ||
        host.memory().handleSize(record) < kParameterWords * 4)
        return {};
    std::vector<uint32_t> words(kParameterWords);
    std::memcpy(words.data(), *record, kParameterWords * 4);
    return words;
}

}  // namespace simhost::validate
