#include "large_json.hpp"

#include <random>
#include <string_view>

namespace simhost {

namespace {

std::string dumped(const nlohmann::json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

void writeIndented(std::ostream& out, std::string_view text, const std::string& indent) {
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        out.write(text.data() + start,
                  static_cast<std::streamsize>((end == std::string::npos ? text.size() : end) - start));
        if (end == std::string::npos)
            return;
        out << '\n' << indent;
        start = end + 1;
    }
}

}  // namespace

LargeJson::LargeJson() {
    // A control character and a number drawn for this writer: no name a document holds comes out the same.
    marker_ = "\x01large array " + std::to_string(std::random_device{}()) + " ";
}

nlohmann::json LargeJson::array(std::size_t count, Item item) {
    arrays_.push_back({count, std::move(item)});
    return marker_ + std::to_string(arrays_.size() - 1) + "\x01";
}

void LargeJson::write(std::ostream& out, const nlohmann::json& value) {
    writeValue(out, value, "");
}

void LargeJson::writeValue(std::ostream& out, const nlohmann::json& value, const std::string& indent) {
    const std::string text = dumped(value);
    // The marker as the text writes it, after the string's opening quote.
    const std::string opening = nlohmann::json(marker_).dump();
    const std::string begins = opening.substr(0, opening.size() - 1), ends = "\\u0001\"";
    std::size_t written = 0;
    while (true) {
        const std::size_t at = text.find(begins, written);
        if (at == std::string::npos)
            break;
        const std::size_t numberStart = at + begins.size();
        const std::size_t end = text.find(ends, numberStart);
        if (end == std::string::npos)
            break;
        writeIndented(out, std::string_view(text).substr(written, at - written), indent);
        // Items go two further in than the line that holds the placeholder.
        const std::size_t lineStart = text.rfind('\n', at);
        std::size_t lineIndent = 0;
        while (lineStart != std::string::npos && text[lineStart + 1 + lineIndent] == ' ')
            ++lineIndent;
        const std::string closing = indent + std::string(lineIndent, ' '), inside = closing + "  ";
        // A copy: making an item may add arrays of its own.
        const Deferred deferred = arrays_.at(std::stoul(text.substr(numberStart, end - numberStart)));
        if (deferred.count == 0) {
            out << "[]";
        } else {
            out << '[';
            for (std::size_t i = 0; i < deferred.count; ++i) {
                out << (i == 0 ? "\n" : ",\n") << inside;
                writeValue(out, deferred.item(i), inside);
            }
            out << '\n' << closing << ']';
        }
        written = end + ends.size();
    }
    writeIndented(out, std::string_view(text).substr(written), indent);
}

}  // namespace simhost
