/*
 * Turns JSON snapshots of the host document into report sentences. firstDifference walks two
 * values in step, and checkDocumentUnchanged uses it after stripping view state.
 * checkDocumentNumbers sends the art, styles, symbols and patterns through the NumberWalk
 * collector, and checkDesignLeftovers compares counted leftovers with the record's options. Every
 * check returns an empty vector when it finds nothing, so callers can append results directly.
 */
#include "document_checks.hpp"

#include <array>
#include <string_view>

namespace simhost::validate {

// Objects are compared key by key in a's iteration order, and only the first differing member is
// descended into, so the path ends at the deepest mismatch. Keys present only in b are looked at
// only after all of a's keys match. Example: a {x:{y:1}} against b {x:{y:2}} gives "x.y".
std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& path) {
    // A type change stops the descent here. nlohmann's type() tells integer, unsigned and floating
    // numbers apart, so 1 against 1.5 stops at this path.
    if (a.type() != b.type())
        return path.empty() ? "the whole document" : path;
    if (a.is_object()) {
        for (const auto& [key, value] : a.items()) {
            std::string here = path.empty() ? key : path + "." + key;
            if (!b.contains(key))
                return here;
            if (value != b[key])
                return firstDifference(value, b[key], here);
        }
        for (const auto& [key, value] : b.items())
            if (!a.contains(key))
                return path.empty() ? key : path + "." + key;
    } else if (a.is_array()) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return firstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]");
        // Arrays whose shared prefix is equal but whose lengths differ give the path with both
        // sizes, e.g. "art (3 entries before, 4 after)". A differing element inside the prefix is
        // reported before any length difference.
        if (a.size() != b.size())
            return path + " (" + std::to_string(a.size()) + " entries before, " + std::to_string(b.size()) +
                   " after)";
    }
    // Differing scalars of one type, and values that are in fact equal, both end here with the
    // path reached so far.
    return path;
}

namespace {

// A design's values, where a design may put them. A number the report could not write (NaN, infinite)
// stands there as null.
class NumberWalk {
  public:
    // when is appended unchanged to the end of every sentence, with no separator added.
    explicit NumberWalk(const std::string& when) : when_(when) {}

    void walk(const nlohmann::json& value, const std::string& path) {
        if (value.is_null()) {
            say(path + " is not a finite number");
        } else if (value.is_object()) {
            // A pattern object's scale floor is checked before its members are walked, and the
            // negated comparison also catches NaN. A scale that is not a number is left to the
            // recursive walk, which reports only null.
            if (value.value("kind", "") == "pattern")
                for (const char* scale : {"scaleH", "scaleV"})
                    if (value.contains(scale) && value[scale].is_number() && !(value[scale].get<double>() >= 0.05))
                        say(path + "." + scale + " is " + value[scale].dump() + ", below the floor of 0.05");
            for (const auto& [key, member] : value.items()) {
                const std::string here = path.empty() ? key : path + "." + key;
                // An art without a named style, a colour without a name: absent, not a number.
                if (member.is_null() && (key == "style" || key == "name"))
                    continue;
                // Only numbers are range-checked; a null opacity, mode or channel is still
                // reported below as not finite. Channels count only inside an object that has a
                // kind other than "pattern".
                if (key == "Opacity" && member.is_number())
                    within(member, 0.0, 1.0, here, "an opacity");
                else if (key == "Mode" && member.is_number())
                    within(member, 0.0, 15.0, here, "a blend mode");
                else if (isChannel(key) && member.is_number() && value.contains("kind") &&
                         value["kind"] != "pattern")
                    within(member, 0.0, 1.0, here, "a colour channel");
                walk(member, here);
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i)
                walk(value[i], path + "[" + std::to_string(i) + "]");
        }
    }

    std::vector<std::string> sentences() {
        // The summary of suppressed sentences ("and 5 more numbers out of place" plus when_) lacks
        // the "the document's " prefix that say adds.
        if (hidden_ > 0)
            found_.push_back("and " + std::to_string(hidden_) + " more numbers out of place" + when_);
        // found_ is moved out, so call this once, after the last walk.
        return std::move(found_);
    }

  private:
    static bool isChannel(std::string_view key) {
        static constexpr std::array<std::string_view, 8> kChannels = {"red",  "green",   "blue",   "gray",
                                                                      "cyan", "magenta", "yellow", "black"};
        for (auto channel : kChannels)
            if (key == channel)
                return true;
        return false;
    }

    void within(const nlohmann::json& number, double low, double high, const std::string& path, const char* what) {
        const double v = number.get<double>();
        // Both bounds are inclusive, and NaN fails the negated test.
        if (!(v >= low && v <= high))
            say(path + " is " + number.dump() + ", outside " + what + "'s range of " + nlohmann::json(low).dump() +
                " to " + nlohmann::json(high).dump());
    }

    void say(std::string sentence) {
        // A broken value repeats in every layer; the first few say what is wrong.
        if (found_.size() < 3)
            found_.push_back("the document's " + sentence + when_);
        else
            ++hidden_;
    }

    std::string when_;
    std::vector<std::string> found_;
    std::size_t hidden_ = 0;
};

}  // namespace

std::vector<std::string> checkDocumentNumbers(const nlohmann::json& snapshot, const std::string& when) {
    NumberWalk walk(when);
    // A snapshot may wrap the document under a "document" key or be the document itself. Each of
    // the four parts is walked with its own name as the path root, so a sentence reads e.g.
    // "art[2].Opacity".
    const nlohmann::json& document = snapshot.contains("document") ? snapshot["document"] : snapshot;
    for (const char* part : {"art", "namedStyles", "symbols", "patterns"})
        if (document.contains(part))
            walk.walk(document[part], part);
    return walk.sentences();
}

std::vector<std::string> checkDesignLeftovers(const DesignLeftovers& left) {
    std::vector<std::string> faults;
    const std::string designs = std::to_string(left.designs) + (left.designs == 1 ? " design" : " designs");
    // Each option is checked in both states: off allows none of that thing, on asks for exactly
    // one per design. Example: 3 designs with Create symbol on and 2 symbols gives the second
    // sentence.
    if (!left.createSymbol && left.symbols > 0)
        faults.push_back("the flow's " + designs + " added " + std::to_string(left.symbols) +
                         " symbols though \"Create symbol\" was off");
    if (left.createSymbol && left.symbols != left.designs)
        faults.push_back("the flow's " + designs + " added " + std::to_string(left.symbols) +
                         " symbols where \"Create symbol\" asks for one each");
    if (left.noPermanentStyle && left.styles > 0)
        faults.push_back("the flow's " + designs + " kept " + std::to_string(left.styles) +
                         " named styles though \"No permanent style\" was on");
    // The style rule runs the other way round: No permanent style on allows none, off asks for one
    // kept style per design.
    if (!left.noPermanentStyle && left.styles != left.designs)
        faults.push_back("the flow's " + designs + " kept " + std::to_string(left.styles) +
                         " named styles where each design keeps one");
    // Only colour modification 0 is checked; any other value accepts the swatches changed or not.
    if (left.colorModification == 0 && left.swatchesChanged)
        faults.push_back(
            "the flow changed the document's pattern swatches though no colour modification was "
            "chosen");
    return faults;
}

std::vector<std::string> checkDocumentUnchanged(const nlohmann::json& before, const nlohmann::json& after,
                                                const std::string& when) {
    // The lambda takes its document by value, so the erasures touch only the copy. Erasing an
    // absent key does nothing, and snapshots that are not objects are compared whole.
    auto contents = [](nlohmann::json document) {
        if (document.is_object()) {
            document.erase("views");
            document.erase("redraws");
        }
        return document;
    };
    nlohmann::json a = contents(before), b = contents(after);
    if (a == b)
        return {};
    return {"after " + when + " the document differs from before it at " + firstDifference(a, b)};
}

}  // namespace simhost::validate
