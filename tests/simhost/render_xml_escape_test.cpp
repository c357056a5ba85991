// Names from a document or a dialog go into the SVG files we write: whatever they hold, the file stays
// well-formed and reads back with the very same text.
#include <gtest/gtest.h>

#include <string>

#ifdef SIMHOST_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include "render/xml_escape.hpp"

namespace {

using simhost::render::xmlEscaped;

struct EscapeCase {
    const char* text;
    const char* escaped;
};

const EscapeCase kCases[] = {
    {"", ""},
    {"Dots", "Dots"},
    {"&", "&amp;"},
    {"<", "&lt;"},
    {">", "&gt;"},
    {"\"", "&quot;"},
    {"Multiply <&>", "Multiply &lt;&amp;&gt;"},
    {"&amp;", "&amp;amp;"},    // an entity in a name is the name's own text, not markup
    {"it's", "it's"},          // attributes are written in double quotes
    {"Flügel ★", "Flügel ★"},  // UTF-8 passes through byte for byte
    {"a\tb\nc\r\nd", "a&#9;b&#10;c&#13;&#10;d"},  // else read back as spaces and one line break
};

TEST(XmlEscaped, ReplacesMarkupCharactersAndLineBreaksAndNothingElse) {
    for (const EscapeCase& c : kCases)
        EXPECT_EQ(xmlEscaped(c.text), c.escaped) << "text: " << c.text;
}

#ifdef SIMHOST_HAVE_PUGIXML
TEST(XmlEscaped, ReadsBackAsTheSameTextInAnAttributeAndBetweenTags) {
    for (const EscapeCase& c : kCases) {
        const std::string text = c.text;
        const std::string xml = "<label name=\"" + xmlEscaped(text) + "\">" + xmlEscaped(text) + "</label>";
        pugi::xml_document document;
        pugi::xml_parse_result parsed = document.load_string(xml.c_str());
        ASSERT_TRUE(parsed) << xml << ": " << parsed.description();
        pugi::xml_node label = document.child("label");
        EXPECT_EQ(std::string(label.attribute("name").value()), text) << xml;
        EXPECT_EQ(std::string(label.text().get()), text) << xml;
    }
}
#endif

}  // namespace
