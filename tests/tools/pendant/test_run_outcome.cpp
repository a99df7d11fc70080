// How the pendant tells the end of a run, on the terminal and in the Run
// tab: what the two say of the reason, the line and the node.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_runner.h"
#include "run_panel.h"

// How a run ended, for a person: an abort gives the reason the program
// recorded right before it, when it did.
TEST(RunPanel, TheOutcomeGivesTheReasonOfAnAbort)
{
    const auto event = [](const char* kind, const char* text) {
        return nlohmann::json{{"t", 12.3}, {"kind", kind}, {"text", text}};
    };
    const nlohmann::json aborted{{"state", "aborted"}, {"error", "abort() called"}, {"line", 127}, {"time", 12.3}};
    struct Case
    {
        const char* name;
        nlohmann::json run;
        nlohmann::json events;
        const char* sentence;
    };
    const Case cases[] = {
        {"finished", {{"state", "finished"}, {"time", 3.21}}, nlohmann::json::array(),
            "The program finished after 3.2 s."},
        {"stopped", {{"state", "stopped"}, {"error", "stopped"}, {"time", 2.0}}, nlohmann::json::array(),
            "The program ended (stopped) after 2.0 s."},
        {"error", {{"state", "error"}, {"error", "undeclared name 'x'"}, {"line", 3}, {"time", 0.5}},
            nlohmann::json::array(), "The program ended (error): undeclared name 'x' on line 3 after 0.5 s."},
        {"aborted saying why", aborted,
            nlohmann::json::array(
                {event("message", "under way"), event("message", "the arc did not strike after 2 tries at Weldstart_0"),
                    event("run", "abort"), event("run", "stop: the program aborted")}),
            "The program ended (aborted): the arc did not strike after 2 tries at Weldstart_0 on line 127 after "
            "12.3 s."},
        {"aborted after saying something else", aborted,
            nlohmann::json::array({event("message", "under way"), event("output", "arc off (digital output 0 off)"),
                event("run", "abort")}),
            "The program ended (aborted): abort() called on line 127 after 12.3 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunPanel::outcomeSentence(c.run, c.events).toStdString(), c.sentence);
    }
}

// The node that wrote the line a run ended on is named beside the line, in
// the terminal's words and the Run tab's, unless the reason ends naming it.
TEST(RunPanel, TheOutcomeNamesTheNodeOfItsLineUnlessTheReasonDoes)
{
    const auto ended = [](const char* state, const char* error) {
        return nlohmann::json{{"state", state}, {"error", error}, {"line", 208}, {"time", 3.2}};
    };
    const auto said = [](const char* text) {
        return nlohmann::json::array(
            {nlohmann::json{{"kind", "message"}, {"text", text}}, nlohmann::json{{"kind", "run"}, {"text", "abort"}}});
    };
    struct Case
    {
        const char* name;
        nlohmann::json run;
        nlohmann::json events;
        const char* node;
        const char* terminal;
        const char* tab;
    };
    const Case cases[] = {
        {"error on a node's line", ended("error", "no move 2"), nlohmann::json::array(), "Seam/Fake move 2",
            "the program ended: error: no move 2 (line 208, Seam/Fake move 2) after 3.200 s",
            "The program ended (error): no move 2 on line 208 (Seam/Fake move 2) after 3.2 s."},
        {"a line no node wrote", ended("error", "no move 2"), nlohmann::json::array(), "",
            "the program ended: error: no move 2 (line 208) after 3.200 s",
            "The program ended (error): no move 2 on line 208 after 3.2 s."},
        {"an abort that names the node", ended("aborted", "abort() called"),
            said("the arc did not strike after 4 tries at Weldstart_0"), "Weldstart_0",
            "the program ended: aborted: the arc did not strike after 4 tries at Weldstart_0 (line 208) after 3.200 s",
            "The program ended (aborted): the arc did not strike after 4 tries at Weldstart_0 on line 208 after "
            "3.2 s."},
        {"an abort that names another node", ended("aborted", "abort() called"),
            said("the arc did not strike after 4 tries at Weldstart_0"), "MultiWeld_0",
            "the program ended: aborted: the arc did not strike after 4 tries at Weldstart_0 (line 208, MultiWeld_0) "
            "after 3.200 s",
            "The program ended (aborted): the arc did not strike after 4 tries at Weldstart_0 on line 208 "
            "(MultiWeld_0) after 3.2 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramRunner::outcome(c.run, c.events, c.node), c.terminal);
        EXPECT_EQ(RunPanel::outcomeSentence(c.run, c.events, c.node).toStdString(), c.tab);
    }
}
