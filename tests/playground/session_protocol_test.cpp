// The script line made from each action the page sends, and the base64 that carries the PNG result.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/host_error.hpp"
#include "playground/session_protocol.hpp"

namespace {

const nlohmann::json kDialog = {{"items", {{{"id", 10}}, {{"id", 81}}, {{"id", 90}}, {{"id", 164}}}}};

// The expected lines fix each format: "type" joins item and text with "=", "choose" uses "#"
// before an index but "=" before a text, and "drag" and "pan" join their two numbers with a comma.
// A text or seed given as a JSON number is written as its decimal digits. A "drag" with "button"
// false gains " modifiers=0x0", while leaving "button" out adds nothing. A pan value of 1e6 comes
// out as "1e+06", so reals are written in short general form, exponent included.
TEST(ActionLine, EachActionBecomesTheScriptLineThatReplaysIt) {
    const std::vector<std::pair<nlohmann::json, std::string>> cases{
        {{{"kind", "press"}, {"item", 81}}, "press 81"},
        {{{"kind", "type"}, {"item", 10}, {"text", "250.5"}}, "type 10=250.5"},
        {{{"kind", "type"}, {"item", 10}, {"text", 12}}, "type 10=12"},
        {{{"kind", "tick"}, {"item", 10}}, "tick 10"},
        {{{"kind", "untick"}, {"item", 10}}, "untick 10"},
        {{{"kind", "choose"}, {"item", 90}, {"index", 3}}, "choose 90#3"},
        {{{"kind", "choose"}, {"item", 90}, {"text", " Multiply"}}, "choose 90= Multiply"},
        {{{"kind", "drag"}, {"item", 164}, {"h", 120}, {"v", -80}}, "drag 164=120,-80"},
        {{{"kind", "drag"}, {"item", 164}, {"h", 1}, {"v", 2}, {"button", false}}, "drag 164=1,2 modifiers=0x0"},
        {{{"kind", "move"}, {"dx", -30}, {"dy", 20}}, "move -30,20"},
        {{{"kind", "page"}, {"name", "Settings"}}, "page Settings"},
        {{{"kind", "throw"}, {"seed", "8461932836402452"}}, "throw 8461932836402452"},
        {{{"kind", "throw"}, {"seed", 12}}, "throw 12"},
        {{{"kind", "pan"}, {"h", 400.25}, {"v", -12}}, "pan 400.25,-12"},
        {{{"kind", "pan"}, {"h", 0.1}, {"v", 1e6}}, "pan 0.1,1e+06"},
        {{{"kind", "ok"}}, "ok"},
        {{{"kind", "cancel"}}, "cancel"},
    };
    // Dumping the action names the failing case in the output, since EXPECT_EQ lets the loop go on
    // to the rest.
    for (const auto& [action, line] : cases)
        EXPECT_EQ(simhost::playground::actionLine(action, kDialog), line) << action.dump();
}

// Each case pairs a refused action with a fragment of its error text, and only containment is
// checked. "1\r\nok" is refused because a line break would split the single script line. The seed
// "18446744073709551616" is one past the largest 64-bit unsigned value. The pan value 1e39 lies
// beyond what a float holds.
TEST(ActionLine, AnythingElseIsASentence) {
    const std::vector<std::pair<nlohmann::json, std::string>> cases{
        {nlohmann::json::array(), "JSON object"},
        {{{"kind", 3}}, "no \"kind\""},
        {{{"kind", "hover"}}, "there is no action \"hover\""},
        {{{"kind", "press"}}, "needs \"item\""},
        {{{"kind", "press"}, {"item", 11}}, "the dialog has no item 11"},
        {{{"kind", "press"}, {"item", 1.5}}, "whole number"},
        {{{"kind", "type"}, {"item", 10}, {"text", "1\r\nok"}}, "line break"},
        {{{"kind", "type"}, {"item", 10}, {"text", std::string(500, '9')}}, "longer than"},
        {{{"kind", "type"}, {"item", 10}, {"text", nullptr}}, "must be text"},
        {{{"kind", "drag"}, {"item", 164}, {"h", 5000000}, {"v", 0}}, "between"},
        {{{"kind", "drag"}, {"item", 164}, {"h", 1}, {"v", 0}, {"button", "no"}}, "true or false"},
        {{{"kind", "choose"}, {"item", 90}, {"index", -1}}, "between"},
        {{{"kind", "throw"}}, "needs \"seed\""},
        {{{"kind", "throw"}, {"seed", -1}}, "whole number from 0"},
        {{{"kind", "throw"}, {"seed", "12 ok"}}, "whole number from 0"},
        {{{"kind", "throw"}, {"seed", "18446744073709551616"}}, "whole number from 0"},
        {{{"kind", "pan"}, {"h", 1}}, "needs \"v\""},
        {{{"kind", "pan"}, {"h", "1"}, {"v", 0}}, "reals hold"},
        {{{"kind", "pan"}, {"h", 1e39}, {"v", 0}}, "reals hold"},
    };
    for (const auto& [action, part] : cases) {
        try {
            simhost::playground::actionLine(action, kDialog);
            // ADD_FAILURE rather than FAIL keeps the loop running through the remaining cases. An
            // exception other than HostError is not caught here and fails the whole test.
            ADD_FAILURE() << action.dump() << " was accepted";
        } catch (const simhost::HostError& error) {
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos)
                << action.dump() << ": " << error.what();
        }
    }
}

TEST(Base64, BytesComeBackAsTheyWent) {
    // Inputs of 0 to 3 bytes cover every padding case of the final group. The 7-byte string is
    // built with an explicit length so that its leading zero byte is kept, and it checks that NUL
    // and high bytes survive the round trip.
    for (std::string bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                              std::string("\x00\xff\x10\x89PNG", 7)}) {
        std::string back;
        ASSERT_TRUE(simhost::playground::fromBase64(simhost::playground::base64(bytes), back));
        EXPECT_EQ(back, bytes);
    }
    // A fixed encoding pins the standard alphabet and bit order, which a round trip alone cannot
    // catch.
    EXPECT_EQ(simhost::playground::base64("Man"), "TWFu");
    std::string ignored;
    // Three characters are not a whole 4-character group, so decoding fails.
    EXPECT_FALSE(simhost::playground::fromBase64("TWF", ignored));
    // "=" is accepted only as trailing padding, not in the middle of a group.
    EXPECT_FALSE(simhost::playground::fromBase64("TW=u", ignored));
    // "*" is outside the alphabet.
    EXPECT_FALSE(simhost::playground::fromBase64("T*Fu", ignored));
}

}  // namespace
