/*
 * Builds the sheet's index.html as one string. A CSS grid uses the same column count as the PNG
 * sheet, so both lay out the throws alike. Each throw becomes a figure that links its picture and
 * shows its number, seed and command.
 */
#include <string>

#include "explore/sheet.hpp"
#include "render/xml_escape.hpp"

namespace simhost::explore {

std::string sheetPage(const std::vector<ThrowOutcome>& throws, std::uint64_t sheetSeed) {
    using render::xmlEscaped;
    const std::string seed = std::to_string(sheetSeed);
    // The seed and counts are decimal digits and go in unescaped. Text that comes from elsewhere
    // is escaped where it is used below.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Tesselwright: " +
        std::to_string(throws.size()) + " throws, seed " + seed +
        "</title>\n<style>\n"
        "body { font-family: sans-serif; margin: 1.5em; background: #eee; color: #222; }\n"
        "main { display: grid; grid-template-columns: repeat(" +
        std::to_string(sheetColumns(static_cast<int>(throws.size()))) +
        ", minmax(0, 1fr)); gap: 1em; }\n"
        "figure { margin: 0; background: #fff; padding: 0.5em; }\n"
        "img { width: 100%; height: auto; display: block; }\n"
        "figcaption { font-size: 0.85em; margin-top: 0.4em; }\n"
        "code { display: block; margin-top: 0.3em; font-size: 0.85em; overflow-wrap: anywhere; "
        "user-select: all; }\n"
        "</style>\n</head>\n<body>\n<h1>" +
        std::to_string(throws.size()) + " throws of Tumble, seed " + seed +
        "</h1>\n<p>Each command makes its design again at full size (add <code style=\"display:inline\">--out "
        "NAME</code> or <code style=\"display:inline\">--size PIXELS</code> as you like). The whole sheet as "
        "one picture: <a href=\"sheet.png\">sheet.png</a>; every record: <a "
        "href=\"explore.json\">explore.json</a>.</p>\n<main>\n";
    for (const ThrowOutcome& one : throws) {
        const std::string number = std::to_string(one.number);
        // Only the file name is used, so the page works when the pictures sit in its own folder.
        // The id throw-N lets a link jump to one throw.
        page += "<figure id=\"throw-" + number + "\"><img src=\"" + xmlEscaped(one.png.filename().string()) +
                "\" alt=\"throw " + number + "\"><figcaption><b>" + number + "</b> seed " +
                std::to_string(one.seed) + "<code>" + xmlEscaped(one.command) + "</code></figcaption></figure>\n";
    }
    page += "</main>\n</body>\n</html>\n";
    return page;
}

}  // namespace simhost::explore
