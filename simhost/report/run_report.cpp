/*
 * Builds the run report. reportBesideTheDocument gathers the seed, messages, results, parameters,
 * dialogs, notices and ledger counts. One runReport adds the current document and the swatch
 * colours before and after as whole trees. The other uses a LargeJson, taking the before swatches
 * from a DocumentBefore that rememberBefore kept as compact text, so neither document is held as
 * one tree.
 */
#include "run_report.hpp"

#include <cctype>

#include "dialog/dialog_toolkit.hpp"
#include "document/document.hpp"
#include "host/host.hpp"
#include "product/parameter_record.hpp"
#include "report/document_json.hpp"

namespace simhost {

// Reads the code's four bytes high to low as a four-character code: 0x41424344 gives "ABCD". Any
// byte isprint rejects gives the decimal number instead.
std::string resultText(ASErr code) {
    auto bits = static_cast<uint32_t>(code);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto c = static_cast<unsigned char>((bits >> shift) & 0xFF);
        if (!std::isprint(c))
            return std::to_string(code);
        text += static_cast<char>(c);
    }
    // Small numbers are numbers even when their bytes happen to be printable.
    if (code > -65536 && code < 65536)
        return std::to_string(code);
    return text;
}

namespace {

// Everything but the document and the swatches, which can be large.
nlohmann::json reportBesideTheDocument(Host& host, const RunSummary& summary) {
    nlohmann::json report;
    report["seed"] = summary.seed;
    report["randomScripted"] = summary.randomScripted;
    report["randomNumbersDrawn"] = host.random().drawn();

    nlohmann::json messages = nlohmann::json::array();
    for (const auto& m : host.messages())
        messages.push_back({{"caller", m.caller}, {"selector", m.selector}, {"result", resultText(m.result)}});
    report["messages"] = messages;
    report["getParameters"] = resultText(summary.getParameters);
    // null when the run never went ahead to "go".
    report["go"] = summary.wentAhead ? nlohmann::json(resultText(summary.go)) : nlohmann::json();

    report["parameters"] = parametersToJson(host.parameters());

    nlohmann::json shown = nlohmann::json::array();
    for (const auto& d : host.shown())
        shown.push_back(
            {{"name", d.name}, {"resourceId", d.resourceId}, {"texts", d.texts}, {"result", d.result}});
    report["dialogs"] = shown;
    // Typed values the dialog changed, drags outside the view: what the user was told while the run went on.
    report["notices"] = host.dialogs().notices();

    // What the host's ledger still counts as outstanding, and its violations.
    report["ledger"] = {{"outstanding", host.ledger().outstanding()}, {"violations", host.ledger().violations()}};
    return report;
}

}  // namespace

// Only the swatches of `before` are written, not its art.
nlohmann::json runReport(Host& host, const Document& before, const RunSummary& summary) {
    nlohmann::json report = reportBesideTheDocument(host, summary);
    report["document"] = documentToJson(host.document());
    report["swatches"] = {{"before", swatchColours(before)}, {"after", swatchColours(host.document())}};
    return report;
}

// Keeps only the top-level art count and each swatch's children as text, not a copy of the
// document.
DocumentBefore rememberBefore(const Document& document) {
    return {document.topLevelArt().size(), swatchColoursText(document)};
}

nlohmann::json runReport(Host& host, const DocumentBefore& before, const RunSummary& summary, LargeJson& large) {
    nlohmann::json report = reportBesideTheDocument(host, summary);
    report["document"] = documentToJson(host.document(), large);
    // One placeholder per kept swatch, each read back child by child; `before` is held by
    // reference, so it must outlive the writing of the report.
    nlohmann::json swatchesBefore = large.array(before.swatchColours.size(), [&before, &large](std::size_t i) {
        return swatchColours(before.swatchColours[i], large);
    });
    report["swatches"] = {{"before", swatchesBefore}, {"after", swatchColours(host.document(), large)}};
    return report;
}

}  // namespace simhost
