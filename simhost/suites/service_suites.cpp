// Host services that are not about the document: memory handles, real math, number text, random numbers,
// menus and filters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/host_memory.hpp"
#include "core/ledger.hpp"
#include "core/random_source.hpp"
#include "core/run_record.hpp"
#include "core/suite_registry.hpp"
#include "suite_call.hpp"
#include "suites.hpp"

namespace simhost {

namespace {

// Length-prefixed texts: one length byte, then that many characters.
std::string fromLengthPrefixed(const unsigned char* text) {
    if (text == nullptr)
        return {};
    // The first byte is the count, so {3,'a','b','c'} gives "abc"; the buffer must hold at least
    // text[0] characters after it.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void toLengthPrefixed(std::string_view text, unsigned char* buffer) {
    // Texts longer than 255 characters are cut to 255, because one byte must hold the count; the
    // buffer needs room for that count plus one byte.
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    buffer[0] = static_cast<unsigned char>(length);
    std::memcpy(buffer + 1, text.data(), length);
}

// ---- AI MdMemory Suite --------------------------------------------------------------------------------

AIErr HOSTAPI MdMemoryNewHandle(size_t size, AIMdMemoryHandle* handle) {
    // An injected fault from recordCall is returned before the handle address is checked, so a
    // faulted call never writes through it.
    SuiteContext& context = suiteContext();
    if (ASErr fault = recordCall("AIMdMemorySuite.MdMemoryNewHandle", std::to_string(size)))
        return fault;
    if (handle == nullptr) {
        context.ledger.violation("AIMdMemorySuite.MdMemoryNewHandle: null address for the handle");
        return kBadParameterErr;
    }
    // An allocation failure becomes kOutOfMemoryErr and leaves *handle unwritten.
    try {
        *handle = context.memory.newHandle(size);
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryErr;
    }
    return kNoErr;
}

constexpr AIMdMemorySuite kMdMemorySuite = {MdMemoryNewHandle};

// ---- AI User Suite ------------------------------------------------------------------------------------

// A plain decimal: an optional sign, digits with at most one point, at least one digit, nothing else.
bool isPlainDecimal(std::string_view text) {
    // A lone sign leaves nothing to scan, so "-" and "+" fail on the final digit test, as does the
    // empty text.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    // A second point or any other character fails at once: "1.2.3", "1e5" and " 1" are all
    // refused, while "-.5" and "7." pass.
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::optional<AIReal> parseReal(std::string_view text) {
    if (!isPlainDecimal(text))
        return std::nullopt;
    // std::from_chars takes a leading minus but not a plus, so the plus is removed here; front()
    // is safe because empty text was already refused.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range doubles and trailing unparsed text both end here as no value.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // A value that fits in a double but exceeds the largest AIReal is refused rather than
    // converted.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<AIReal>::max()))
        return std::nullopt;
    return static_cast<AIReal>(value);
}

AIErr HOSTAPI StringToAIReal(const unsigned char* text, AIReal* value) {
    SuiteContext& context = suiteContext();
    // The text is decoded before the journal entry, so the journal shows the characters rather
    // than the address; a null text decodes to empty.
    std::string decoded = fromLengthPrefixed(text);
    if (ASErr fault = recordCall("AIUserSuite.StringToAIReal", decoded))
        return fault;
    if (text == nullptr || value == nullptr) {
        context.ledger.violation("AIUserSuite.StringToAIReal: null text or result");
        return kBadParameterErr;
    }
    auto parsed = parseReal(decoded);
    // Text that is not a plain decimal gives kBadParameterErr without a ledger violation, and
    // *value keeps its previous contents.
    if (!parsed)
        return kBadParameterErr;
    *value = *parsed;
    return kNoErr;
}

// The number as a person would write it: no "-0" for a value that rounds to zero.
std::string formatReal(AIReal value, int32_t precision) {
    // Precision below 0 prints no decimals and above 12 prints 12.
    const int decimals = std::clamp(precision, 0, 12);
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, static_cast<double>(value));
    std::string text = buffer;
    // Only a leading minus followed by nothing but zeros and points is dropped: -0.0001 at
    // precision 2 prints "-0.00" and becomes "0.00", while "-0.01" stays.
    if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

AIErr HOSTAPI AIRealToString(AIReal value, int32_t precision, unsigned char* text) {
    SuiteContext& context = suiteContext();
    // The journal always shows the value with six decimals, whatever precision was asked for.
    if (ASErr fault =
            recordCall("AIUserSuite.AIRealToString", formatReal(value, 6) + ", " + std::to_string(precision)))
        return fault;
    if (text == nullptr) {
        context.ledger.violation("AIUserSuite.AIRealToString: null text buffer");
        return kBadParameterErr;
    }
    // The text buffer must hold up to 256 bytes, since longer results are cut to 255 characters.
    toLengthPrefixed(formatReal(value, precision), text);
    return kNoErr;
}

constexpr AIUserSuite kUserSuite = {StringToAIReal, AIRealToString};

// ---- AI Menu Suite and AI Filter Suite ----------------------------------------------------------------

// Handles the host makes for filters and their menu items: distinct, never dereferenced, recognisable.
constexpr std::uintptr_t kFilterHandleBase = 0x7F110000;
constexpr std::uintptr_t kMenuItemHandleBase = 0x7F120000;

template <class Handle>
Handle makeHandle(std::uintptr_t base, std::size_t index) {
    // Adding one to the index keeps every handle off the base itself: index 0 gives base + 0x10
    // and index 1 gives base + 0x20.
    return reinterpret_cast<Handle>(base + 0x10 * (index + 1));
}

RegisteredFilter* findFilter(SuiteContext& context, AIFilterHandle filter) {
    auto& filters = context.filters;
    // A linear search over the registrations; the returned pointer points into the vector and
    // stops being valid when AddFilter grows it.
    auto it = std::find_if(filters.begin(), filters.end(), [&](const auto& f) { return f.handle == filter; });
    return it == filters.end() ? nullptr : &*it;
}

RegisteredFilter* findMenuItem(SuiteContext& context, AIMenuItemHandle menuItem) {
    auto& filters = context.filters;
    auto it = std::find_if(filters.begin(), filters.end(), [&](const auto& f) { return f.menuItem == menuItem; });
    return it == filters.end() ? nullptr : &*it;
}

AIErr HOSTAPI UpdateMenuItemAutomatically(AIMenuItemHandle menuItem, int32_t action, int32_t ifObjectIsInArtwork,
                                          int32_t ifObjectIsNotInArtwork, int32_t ifIsSelected,
                                          int32_t ifIsNotSelected, int32_t ifIsTrue, int32_t ifIsNotTrue) {
    SuiteContext& context = suiteContext();
    std::ostringstream arguments;
    arguments << addressText(menuItem) << ", " << action << ", " << ifObjectIsInArtwork << ", "
              << ifObjectIsNotInArtwork << ", " << ifIsSelected << ", " << ifIsNotSelected << ", " << ifIsTrue
              << ", " << ifIsNotTrue;
    if (ASErr fault = recordCall("AIMenuSuite.UpdateMenuItemAutomatically", arguments.str()))
        return fault;
    // Only menu items made by AddFilter are known, found by matching each registration's menuItem.
    RegisteredFilter* filter = findMenuItem(context, menuItem);
    if (filter == nullptr) {
        context.ledger.violation("AIMenuSuite.UpdateMenuItemAutomatically: unknown menu item (" +
                                 addressText(menuItem) + ")");
        return kBadParameterErr;
    }
    // Only kAutoEnableMenuItemAction sets the flag; any other action clears it, and the six
    // conditions are journaled but not stored.
    filter->autoEnabled = action == kAutoEnableMenuItemAction;
    return kNoErr;
}

constexpr AIMenuSuite kMenuSuite = {UpdateMenuItemAutomatically};

AIErr HOSTAPI AddFilter(SPPluginRef self, const char* name, PlatformAddFilterData* data, int32_t options,
                        AIFilterHandle* filter) {
    SuiteContext& context = suiteContext();
    // Category and title are decoded before the null checks so the journal can show them; a null
    // data pointer journals them as empty.
    std::string category = data ? fromLengthPrefixed(data->category) : std::string();
    std::string title = data ? fromLengthPrefixed(data->title) : std::string();
    if (ASErr fault = recordCall("AIFilterSuite.AddFilter", std::string(name ? name : "(null)") + ", " + category +
                                                                ", " + title + ", " + std::to_string(options)))
        return fault;
    // The plug-in reference is checked before the arguments, so a bad reference is refused even
    // when the other arguments are also null.
    if (!checkPluginRef(self, "AIFilterSuite.AddFilter"))
        return kBadParameterErr;
    if (name == nullptr || data == nullptr || data->category == nullptr || data->title == nullptr ||
        filter == nullptr) {
        context.ledger.violation("AIFilterSuite.AddFilter: null name, registration data or handle address");
        return kBadParameterErr;
    }
    // The index is the count before this registration, so the nth filter and its menu item share
    // index n and their handles differ only in base.
    const std::size_t index = context.filters.size();
    RegisteredFilter registered;
    registered.name = name;
    registered.category = std::move(category);
    registered.title = std::move(title);
    registered.handle = makeHandle<AIFilterHandle>(kFilterHandleBase, index);
    registered.menuItem = makeHandle<AIMenuItemHandle>(kMenuItemHandleBase, index);
    context.filters.push_back(std::move(registered));
    *filter = context.filters.back().handle;
    return kNoErr;
}

AIErr HOSTAPI GetFilterMenuItem(AIFilterHandle filter, AIMenuItemHandle* menuItem) {
    SuiteContext& context = suiteContext();
    if (ASErr fault = recordCall("AIFilterSuite.GetFilterMenuItem", addressText(filter)))
        return fault;
    // An unknown filter is refused before the menu item address is checked.
    RegisteredFilter* registered = findFilter(context, filter);
    if (registered == nullptr) {
        context.ledger.violation("AIFilterSuite.GetFilterMenuItem: unknown filter (" + addressText(filter) + ")");
        return kBadParameterErr;
    }
    if (menuItem == nullptr) {
        context.ledger.violation("AIFilterSuite.GetFilterMenuItem: null address for the menu item");
        return kBadParameterErr;
    }
    *menuItem = registered->menuItem;
    return kNoErr;
}

constexpr AIFilterSuite kFilterSuite = {AddFilter, GetFilterMenuItem};

// ---- AI Real Math Suite ------------------------------------------------------------------------------

void HOSTAPI AIRealMatrixSetIdentity(AIRealMatrix* matrix) {
    // The return type leaves no way to report an injected fault, so the journal result is ignored
    // and the call carries on.
    recordCall("AIRealMathSuite.AIRealMatrixSetIdentity", journalText(matrix));
    if (matrix == nullptr) {
        refuseArgument("AIRealMathSuite.AIRealMatrixSetIdentity", "null matrix");
        return;
    }
    *matrix = {1, 0, 0, 1, 0, 0};
}

AIReal HOSTAPI AIRealPointAngle(const AIRealPoint* p1, const AIRealPoint* p2) {
    recordCall("AIRealMathSuite.AIRealPointAngle",
               p1 && p2 ? journalArgs("(" + journalText(p1->h) + ", " + journalText(p1->v) + ")",
                                      "(" + journalText(p2->h) + ", " + journalText(p2->v) + ")")
                        : journalArgs(journalText(p1), journalText(p2)));
    if (p1 == nullptr || p2 == nullptr) {
        refuseArgument("AIRealMathSuite.AIRealPointAngle", "null point");
        return 0.0f;
    }
    // Gives the direction from p2 to p1 in radians, from -pi to pi; p1 (0, 1) and p2 (0, 0) give
    // atan2(1, 0) = pi/2. The differences are taken in double before narrowing.
    return static_cast<AIReal>(std::atan2(static_cast<double>(p1->v) - p2->v, static_cast<double>(p1->h) - p2->h));
}

AIReal HOSTAPI RadianToDegree(AIReal radians) {
    recordCall("AIRealMathSuite.RadianToDegree", journalText(radians));
    // Pi radians give 180, worked in double before narrowing to AIReal.
    return static_cast<AIReal>(radians * 180.0 / std::numbers::pi);
}

const AIRealMathSuite kRealMath = {AIRealMatrixSetIdentity, AIRealPointAngle, RadianToDegree};

// ---- AI Random Suite ---------------------------------------------------------------------------------

AIReal HOSTAPI FloatRnd() {
    SuiteContext& context = suiteContext();
    recordCall("AIRandomSuite.FloatRnd");
    // Each draw takes the next scripted value; an empty result means the script is exhausted.
    if (auto value = context.random.next())
        return *value;
    std::string message = "the scripted random numbers ran out after " + std::to_string(context.random.drawn()) +
                          (context.random.drawn() == 1 ? " value" : " values");
    // Reported once: every later draw of the same run fails for the same reason.
    const std::vector<std::string>& failures = context.record.failures();
    // Only the latest failure is compared, so the message is added again if a different failure
    // was recorded after it.
    if (failures.empty() || failures.back() != message)
        context.record.fail(message);
    // Once the values run out, every draw returns zero.
    return 0.0f;
}

const AIRandomSuite kRandom = {FloatRnd};

}  // namespace

void registerServiceSuites(SuiteRegistry& registry) {
    // Each suite name and version is paired with its table; the tables are namespace-scope
    // constants, so the pointers stay valid for the whole run.
    registry.add(kAIMdMemorySuite, kAIMdMemorySuiteVersion, &kMdMemorySuite);
    registry.add(kAIUserSuite, kAIUserSuiteVersion, &kUserSuite);
    registry.add(kAIMenuSuite, kAIMenuSuiteVersion, &kMenuSuite);
    registry.add(kAIFilterSuite, kAIFilterSuiteVersion, &kFilterSuite);
    registry.add(kAIRealMathSuite, kAIRealMathSuiteVersion, &kRealMath);
    registry.add(kAIRandomSuite, kAIRandomSuiteVersion, &kRandom);
}

}  // namespace simhost
