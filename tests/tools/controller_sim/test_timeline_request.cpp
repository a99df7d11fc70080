// A getTimeline call that the admin port answers from the timeline's texts
// is read with the id and index the JSON-RPC server would give the method;
// every other body is left to the server, which answers it the usual way.

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "timeline_request.h"

using controller_sim::TimelineRequest;
using nlohmann::json;

namespace {

// Both arguments are pasted in as raw JSON, so a text id brings its own quotes and a spelling such
// as -0 reaches the reader unchanged.
std::string call(const std::string& params, const std::string& id = "7")
{
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"getTimeline","params":)" + params + "}";
}

TEST(TimelineRequest, TakesAPlainCallWithItsIdAndIndex)
{
    const struct
    {
        const char* name;
        std::string body;
        // Compared as a JSON value, so the number 7 would not match the text "7". The nullptr row
        // means an id that is present and null, unlike a notification, which has none.
        json id;
        std::size_t from;
    } cases[] = {
        {"the first page", call("[0]"), 7, 0},
        {"a later page", call("[4193]", "\"page\""), "page", 4193},
        {"members in any order, blanks between",
            " {\"params\" : [ 12 ] ,\"id\":null, \"method\" : \"getTimeline\" ,\"jsonrpc\":\"2.0\"}\n", nullptr, 12},
        // The method clamps a negative index to the first event.
        {"a negative index", call("[-5]"), 7, 0},
        {"the largest index the method takes", call("[2147483647]"), 7, 2147483647u},
        {"an id of 64 bits", call("[1]", "18446744073709551615"), json(18446744073709551615u), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = TimelineRequest::read(c.body);
        // An assertion, because the lines below dereference the optional; a refused body ends the
        // whole test here, and later rows do not run.
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->id(), c.id);
        EXPECT_EQ(request->from(), c.from);
        EXPECT_FALSE(request->idIsNegativeZero());
    }
    // Kept out of the table, whose loop expects the flag to be false. As a number -0 equals 0, so
    // id() alone could not tell the two spellings apart.
    const auto negativeZero = TimelineRequest::read(call("[0]", "-0"));
    ASSERT_TRUE(negativeZero.has_value());
    EXPECT_TRUE(negativeZero->idIsNegativeZero()) << "its answer spells the id as it was sent";
}

// Rows sit close to the accepted calls: 2147483647 is taken above and 2147483648 refused here,
// while -5 is clamped but -2147483649, below the int range, is refused. The last row is valid JSON
// with blanks after it, so only its length of over 2000 characters rules it out.
TEST(TimelineRequest, LeavesAnyOtherBodyToTheServer)
{
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"another method", R"({"jsonrpc":"2.0","id":1,"method":"getRun","params":[0]})"},
        {"a notification", R"({"jsonrpc":"2.0","method":"getTimeline","params":[0]})"},
        {"a batch", "[" + call("[0]") + "]"},
        {"no parameters", R"({"jsonrpc":"2.0","id":1,"method":"getTimeline"})"},
        {"named parameters", call(R"({"from":0})")},
        {"two parameters", call("[0, 1]")},
        {"a fraction", call("[1.5]")},
        {"a text", call(R"(["1"])")},
        {"an index past an int", call("[2147483648]")},
        {"an index below an int", call("[-2147483649]")},
        {"no jsonrpc member", R"({"id":1,"method":"getTimeline","params":[0]})"},
        {"an id of a fraction", call("[0]", "1.5")},
        {"an id that is a list", call("[0]", "[1]")},
        {"text after the object", call("[0]") + "x"},
        {"no JSON", R"({"jsonrpc":"2.0","id":1,"method":"getTimeline","params":[0])"},
        {"a body longer than any plain call", call("[0]") + std::string(2000, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An expectation rather than an assertion, so one body wrongly taken does not hide the
        // rows after it.
        EXPECT_FALSE(TimelineRequest::read(c.body).has_value());
    }
}

} // namespace
