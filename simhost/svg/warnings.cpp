// What was left out, one sentence per kind with its count, and the sentences that refuse a file.
#include "read_context.hpp"

#include "core/host_error.hpp"

#ifdef SIMHOST_HAVE_PUGIXML

namespace simhost::svg::detail {

void ReadContext::fail(const std::string& why) const {
    throw InputError(source + ": " + why);
}

// `one` and `many` name the thing left out in the singular and the plural: English plurals follow no
// rule a program could apply to any phrase ("paths of several subpaths", "fills that are").
void ReadContext::leave(const std::string& key, const std::string& one, const std::string& many,
                        const std::string& how, std::size_t count) {
    for (auto& entry : leftOut)
        if (entry.key == key) {
            entry.count += count;
            return;
        }
    leftOut.push_back({key, one, many, how, count});
}

std::string nothingToDraw(const ReadContext& context) {
    std::string why = context.patternOrder.size() == 1
                          ? "its pattern draws nothing this document can hold"
                          : "none of its " + std::to_string(context.patternOrder.size()) +
                                " patterns draws anything this document can hold";
    std::string leftOut;
    for (const auto& entry : context.leftOut)
        leftOut += (leftOut.empty() ? "" : ", ") + entry.counted();
    if (!leftOut.empty())
        why += " (left out: " + leftOut + ")";
    return why + "; a swatch is made of shapes with a fill or stroke";
}

void finishWarnings(ReadContext& context) {
    if (!context.drawsNothing.empty()) {
        std::string names;
        for (std::size_t i = 0; i < context.drawsNothing.size() && i < 5; ++i)
            names += (i ? ", " : "") + inQuotes(context.drawsNothing[i]);
        if (context.drawsNothing.size() > 5)
            names += " and " + std::to_string(context.drawsNothing.size() - 5) + " more";
        context.result.warnings.push_back(
            context.source + ": left out " +
            (context.drawsNothing.size() == 1 ? std::string("the pattern ")
                                              : std::to_string(context.drawsNothing.size()) + " patterns ") +
            names +
            (context.drawsNothing.size() == 1 ? ", which draws nothing (no swatch made; what it fills"
                                              : ", which draw nothing (no swatch made; what they fill") +
            " shows nothing)");
    }
    for (const auto& [name, why] : context.unusable)
        context.result.warnings.push_back(context.source + ": left out the pattern " + inQuotes(name) +
                                          ", which " + why + " (no swatch made; what it fills shows nothing)");
    for (const auto& entry : context.leftOut)
        context.result.warnings.push_back(context.source + ": left out " + entry.counted() + " (" + entry.how +
                                          ")");
}

}  // namespace simhost::svg::detail

#endif
