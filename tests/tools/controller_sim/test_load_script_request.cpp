// A loadScript call read straight from its body takes the script and the
// id exactly as the JSON library reads them, and leaves every other body
// (another call, a batch, text the library refuses) to the JSON-RPC
// server, which answers it the usual way.

#include <optional>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "load_script_request.h"

using controller_sim::LoadScriptRequest;
using nlohmann::json;

namespace {

// The script and id the JSON library reads from `body` when it is a plain
// loadScript call, or nothing.
std::optional<std::pair<std::string, json>> asTheLibraryReadsIt(const std::string& body)
{
    const json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("id") || !parsed.contains("method")
        || parsed["method"] != "loadScript" || !parsed.contains("jsonrpc") || parsed["jsonrpc"] != "2.0"
        || !parsed.contains("params"))
        return std::nullopt;
    const json& params = parsed["params"];
    if (!params.is_array() || params.size() != 1 || !params[0].is_string())
        return std::nullopt;
    return std::make_pair(params[0].get<std::string>(), parsed["id"]);
}

std::string call(const std::string& scriptJson, const std::string& id = "7")
{
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"loadScript","params":[)" + scriptJson + "]}";
}

TEST(LoadScriptRequest, TakesTheScriptAndIdAsTheJsonLibraryReadsThem)
{
    const char* const bodies[] = {
        R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":["moveLine(p, 1, 0.2, 0, 0)\n"]})",
        // Every escape, characters of two, three and four bytes, as they
        // are and escaped (a surrogate pair), a NUL.
        R"({"jsonrpc":"2.0","id":"a","method":"loadScript","params":["\"\\\/\b\f\n\r\t \u00e9\u4e2d\ud83d\ude00 é中😀 \u0000"]})",
        // Members in any order, blanks wherever JSON lets them be.
        " \r\n{ \"params\" : [ \"sleep(1)\" ] , \"method\" :\t\"loadScript\", \"id\" : null , \"jsonrpc\" : \"2.0\" } "
        "\n",
        // Other members, an id of 64 bits, an empty script.
        R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"loadScript","params":[""],"x":{"a":[1,"]"]}})",
        R"({"jsonrpc":"2.0","id":-9223372036854775808,"method":"loadScript","params":["x"]})",
    };
    for (const std::string body : bodies) {
        SCOPED_TRACE(body);
        auto request = LoadScriptRequest::read(body);
        const auto expected = asTheLibraryReadsIt(body);
        ASSERT_TRUE(expected.has_value());
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->script(), expected->first);
        EXPECT_EQ(request->id(), expected->second);
        EXPECT_FALSE(request->idIsNegativeZero());
    }
    const auto negativeZero = LoadScriptRequest::read(call("\"x\"", "-0"));
    ASSERT_TRUE(negativeZero.has_value());
    EXPECT_TRUE(negativeZero->idIsNegativeZero()) << "its answer spells the id as it was sent";
}

TEST(LoadScriptRequest, LeavesAnyOtherBodyToTheServer)
{
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"another method", R"({"jsonrpc":"2.0","id":1,"method":"getRun","params":["x"]})"},
        {"a notification", R"({"jsonrpc":"2.0","method":"loadScript","params":["x"]})"},
        {"a batch", "[" + call("\"x\"") + "]"},
        {"named parameters", R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":{"script":"x"}})"},
        {"two parameters", call("\"x\", \"y\"")},
        {"a number", call("1")},
        {"no jsonrpc member", R"({"id":1,"method":"loadScript","params":["x"]})"},
        {"an id of a fraction", call("\"x\"", "1.5")},
        {"parameters twice", R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":["x"],"params":["y"]})"},
        {"a key spelled with an escape", R"({"jsonrpc":"2.0","id":1,"method":"loadScript","par\u0061ms":["x"]})"},
        {"text after the object", call("\"x\"") + "x"},
        {"a trailing comma", R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":["x"],})"},
        {"a bad member elsewhere", R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":["x"],"y":tru})"},
        {"nesting past the limit",
            R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":["x"],"y":)" + std::string(100, '[')
                + std::string(100, ']') + "}"},
        {"a control character", call("\"a\nb\"")},
        {"an unknown escape", call(R"("\x41")")},
        {"a short \\u escape", call(R"("\u12")")},
        {"a lone high surrogate", call(R"("\ud83d x")")},
        {"a lone low surrogate", call(R"("\ude00")")},
        {"a surrogate as UTF-8", call("\"\xED\xA0\x80\"")},
        {"an overlong form", call("\"\xC0\xAF\"")},
        {"past U+10FFFF", call("\"\xF4\x90\x80\x80\"")},
        {"a character cut short", call("\"\xE4\xB8\"")},
        {"a stray continuation byte", call("\"\x80\"")},
        {"an unended text", R"({"jsonrpc":"2.0","id":1,"method":"loadScript","params":["x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadScriptRequest::read(c.body).has_value());
    }
}

// Bodies near a plain call, each byte of them changed, dropped or doubled
// at random: whatever the reader takes, the JSON library reads alike.
TEST(LoadScriptRequest, NeverTakesWhatTheJsonLibraryReadsOtherwise)
{
    const std::string base = R"({"jsonrpc":"2.0","id":12,"method":"loadScript","params":["a\"b\\c\u00e9\ud83d\ude00)"
                             "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
                             R"(\n"],"x":[{"y":"]}"}]})";
    const std::string alphabet = "\"\\[]{},:u0dDeE9aAbfnrt/ -\x01\x7F\x80\xBF\xC3\xED\xF0\xF4";
    std::mt19937 random(20240611);
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string body = base;
        for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes) {
            const std::size_t at = random() % body.size();
            switch (random() % 3) {
            case 0:
                body[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                body.erase(at, 1);
                break;
            default:
                body.insert(at, 1, body[at]);
                break;
            }
        }
        const auto request = LoadScriptRequest::read(body);
        if (!request)
            continue;
        ++taken;
        const auto expected = asTheLibraryReadsIt(body);
        ASSERT_TRUE(expected.has_value()) << "taken, yet refused by the library: " << body;
        ASSERT_EQ(request->script(), expected->first) << body;
        ASSERT_EQ(request->id(), expected->second) << body;
    }
    EXPECT_GT(taken, 1000) << "mostly refused: the changes tell little";
}

} // namespace
