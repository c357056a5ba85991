/*
 * Turns case ids of the form GROUP:CASE into Case values, and builds those values for each group.
 * parseCase splits the id at its first colon, looks the group up, and reads the rest in the shape
 * that group takes: a bare flow or control word, FLOW/OPERATION#N with an optional =CODE,
 * FLOW/SUITE vN, go/N or dialog/N, or cycles-N. Each builder makes the name from the parts it was
 * given, so Case::id() writes the case back in the same shape. A malformed id throws HostError
 * with a sentence listing the accepted shapes.
 */
#include "case.hpp"

#include <charconv>

#include "core/host_error.hpp"
#include "flows.hpp"
#include "hostile_records.hpp"
#include "report/run_report.hpp"

namespace simhost::validate {

namespace {

// Accepts only a whole string of decimal digits that fits in an int. "", "3x", "+3", "-1" and
// values past int's range all throw.
int readNumber(std::string_view text, std::string_view id) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        throw HostError("the case \"" + std::string(id) + "\" has \"" + std::string(text) +
                        "\" where a whole number belongs");
    return value;
}

// Checks the name against findFlow. The refusal lists the names of all standard flows.
std::string_view knownFlow(std::string_view name, std::string_view id) {
    if (findFlow(name) == nullptr) {
        std::string names;
        for (const auto& flow : standardFlows())
            names += (names.empty() ? "" : ", ") + flow.name;
        throw HostError("the case \"" + std::string(id) + "\" names no flow of the validator; the flows are " +
                        names);
    }
    return name;
}

}  // namespace

std::string codeText(ASErr code) {
    return resultText(code);
}

// Four characters that do not begin with a digit or '-' are a four-character code, such as "FLT!".
// Anything else must be a whole int32 in decimal: "-5" gives -5, "1234" gives the number 1234, and
// "12ab" gives nothing.
std::optional<ASErr> parseCode(std::string_view text) {
    if (text.size() == 4 && !(text[0] >= '0' && text[0] <= '9') && text[0] != '-')
        return HOSTAPI_FOURCC(text[0], text[1], text[2], text[3]);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Case flowCase(std::string_view flow) {
    Case c;
    c.group = CaseGroup::Flow;
    c.flow = flow;
    c.name = flow;
    return c;
}

Case controlCase(std::string_view word) {
    Case c;
    c.group = CaseGroup::Control;
    c.flow = "control-" + std::string(word);
    c.name = word;
    return c;
}

Case faultCase(std::string_view flow, PlannedFault fault) {
    Case c;
    c.group = CaseGroup::Fault;
    c.flow = flow;
    // For example, flow "dialog-ok", operation "AIArtSuite.NewArt" and occurrence 3 give
    // "dialog-ok/AIArtSuite.NewArt#3". The "=CODE" suffix is added only when the code is not
    // kInjectedFault.
    c.name = std::string(flow) + "/" + fault.operation + "#" + std::to_string(fault.occurrence);
    if (fault.code != kInjectedFault)
        c.name += "=" + codeText(fault.code);
    c.fault = std::move(fault);
    return c;
}

Case suiteCase(std::string_view flow, MissingSuite missing) {
    Case c;
    c.group = CaseGroup::Suite;
    c.flow = flow;
    c.name = std::string(flow) + "/" + missing.name + " v" + std::to_string(missing.version);
    c.missing = std::move(missing);
    return c;
}

Case recordCase(HostileRecord record) {
    Case c;
    c.group = CaseGroup::Record;
    bool go = record.route == HostileRecord::Route::Go;
    // The route alone picks the flow. The record's index goes into the name, as in "go/17".
    c.flow = go ? "record-go" : "record-dialog";
    c.name = std::string(go ? "go" : "dialog") + "/" + std::to_string(record.index);
    c.record = std::move(record);
    return c;
}

Case enduranceCase(int cycles) {
    Case c;
    c.group = CaseGroup::Endurance;
    c.flow = "cycle";
    c.name = "cycles-" + std::to_string(cycles);
    c.cycles = cycles;
    return c;
}

Case parseCase(std::string_view id, uint64_t seed) {
    const std::string shapes =
        "; cases read flow:FLOW, control:WORD, fault:FLOW/OPERATION#N (or #N=CODE), suite:FLOW/SUITE vVERSION, "
        "record:go/N, record:dialog/N or endurance:cycles-N";
    // An unknown group leaves `group` empty, so none of the branches below match and the id
    // reaches the final throw.
    auto colon = id.find(':');
    if (colon == std::string_view::npos)
        throw HostError("\"" + std::string(id) + "\" is not a case" + shapes);
    const std::optional<CaseGroup> group = findGroup(id.substr(0, colon));
    std::string_view rest = id.substr(colon + 1);
    auto slash = rest.find('/');
    // `flow` is everything before the first slash, or the whole rest when there is no slash.
    // `detail` is everything after that slash.
    std::string_view flow = rest.substr(0, slash), detail;
    if (slash != std::string_view::npos)
        detail = rest.substr(slash + 1);

    if (group == CaseGroup::Flow && slash == std::string_view::npos)
        return flowCase(knownFlow(flow, id));
    if (group == CaseGroup::Control && slash == std::string_view::npos) {
        if (findFlow("control-" + std::string(flow)) == nullptr) {
            std::string words;
            for (const auto& f : controlFlows())
                words += (words.empty() ? "" : ", ") + f.writes;
            throw HostError("the case \"" + std::string(id) +
                            "\" names no word a dialog control writes; they are " + words);
        }
        return controlCase(flow);
    }
    if (group == CaseGroup::Fault && !detail.empty()) {
        // The last '#' is used, so an operation name that holds '#' stays whole, and hash > 0
        // requires an operation. For example, "NewArt#3=FLT!" gives count "3=FLT!", then code FLT!
        // and occurrence 3.
        auto hash = detail.rfind('#');
        if (hash != std::string_view::npos && hash > 0) {
            PlannedFault fault;
            fault.operation = detail.substr(0, hash);
            std::string_view count = detail.substr(hash + 1);
            fault.code = kInjectedFault;
            if (auto equals = count.find('='); equals != std::string_view::npos) {
                auto code = parseCode(count.substr(equals + 1));
                if (!code)
                    throw HostError("the case \"" + std::string(id) + "\" has no result code after \"=\"");
                fault.code = *code;
                count = count.substr(0, equals);
            }
            fault.occurrence = readNumber(count, id);
            // readNumber already refuses negatives, so this line refuses only #0.
            if (fault.occurrence < 1)
                throw HostError("the case \"" + std::string(id) + "\" counts calls from 1");
            return faultCase(knownFlow(flow, id), std::move(fault));
        }
    }
    if (group == CaseGroup::Suite && !detail.empty()) {
        // The last " v" splits the detail, so "AIArtSuite v10" gives the name "AIArtSuite" and
        // version 10, and a suite name with " v" inside it keeps that part.
        auto v = detail.rfind(" v");
        if (v != std::string_view::npos && v > 0) {
            MissingSuite missing{std::string(detail.substr(0, v)), readNumber(detail.substr(v + 2), id)};
            return suiteCase(knownFlow(flow, id), std::move(missing));
        }
    }
    // hostileRecord builds the overwritten words from the route, the index and the seed.
    if (group == CaseGroup::Record && (flow == "go" || flow == "dialog") && !detail.empty())
        return recordCase(hostileRecord(flow == "go" ? HostileRecord::Route::Go : HostileRecord::Route::Dialog,
                                        readNumber(detail, id), seed));
    // This reads `rest` directly, so a slash does not split it. "cycles-0" is refused below.
    if (group == CaseGroup::Endurance && rest.starts_with("cycles-")) {
        int cycles = readNumber(rest.substr(7), id);
        if (cycles < 1)
            throw HostError("the case \"" + std::string(id) + "\" needs at least one cycle");
        return enduranceCase(cycles);
    }
    throw HostError("\"" + std::string(id) + "\" is not a case of the validator" + shapes);
}

}  // namespace simhost::validate
