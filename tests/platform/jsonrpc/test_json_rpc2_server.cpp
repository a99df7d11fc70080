/*
 * Exercises a JSON-RPC 2.0 server through its text interface: a request string goes into
 * HandleRequest, and the reply string is parsed and compared. A shared fixture registers small
 * methods and one notification on a fresh server for each test, so expected results, error codes
 * and run counters can be stated exactly. A parameterized suite reuses that fixture for a table of
 * error replies, while tests needing other handlers or settings build their own server. Further
 * tests cover batches, urgent calls, ids, the scan of ids from raw text, registration rules and
 * oversized or malformed bodies.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/request_ids.h"

using jsonrpccxx::json;

namespace {

// GoogleTest builds a new fixture object for each test, so counters start at zero and a method or
// batch time set by one test doesn't reach the next.
class Server2Test : public ::testing::Test
{
protected:
    // The optional third argument of Add lists parameter names. Methods registered with it accept
    // an object as params and have their errors phrased with the name; those without it are called
    // by position and their errors give a zero-based index.
    Server2Test()
    {
        server.Add("add", jsonrpccxx::GetHandle(std::function<int(int, int)>([](int a, int b) { return a + b; })));
        server.Add("half", jsonrpccxx::GetHandle(std::function<double(double)>([](double x) { return x / 2; })));
        server.Add("negate", jsonrpccxx::GetHandle(std::function<bool(bool)>([](bool b) { return !b; })));
        server.Add("count", jsonrpccxx::GetHandle(std::function<unsigned(unsigned)>([](unsigned x) { return x; })));
        server.Add(
            "getHostIP", jsonrpccxx::GetHandle(std::function<std::string()>([] { return std::string("127.0.0.1"); })));
        server.Add("setHost",
            jsonrpccxx::GetHandle(std::function<std::string(const std::string&, int)>(
                [](const std::string& ip, int port) { return ip + ":" + std::to_string(port); })),
            {"ip", "port"});
        // The exception carries the index of the offending parameter and a bare reason; the server
        // completes the sentence. For 600 the reply reads "invalid parameter: exceeds value range
        // of 0..550 for parameter 0".
        server.Add("limited", jsonrpccxx::GetHandle(std::function<int(int)>([](int a) -> int {
            if (a > 550)
                throw jsonrpccxx::JsonRpcParameterException(0, "exceeds value range of 0..550");
            return a;
        })));
        // Throws for whatever value arrives, since the test is about the wording: with "volts"
        // registered, index 0 is reported as parameter "volts" instead of parameter 0.
        server.Add("limitedNamed", jsonrpccxx::GetHandle(std::function<int(int)>([](int) -> int {
            throw jsonrpccxx::JsonRpcParameterException(0, "exceeds value range of 0..50");
        })),
            {"volts"});
        server.Add(
            "fails", jsonrpccxx::GetHandle(std::function<int()>([]() -> int { throw std::runtime_error("boom"); })));
        // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this result can't be written into
        // JSON unchanged.
        server.Add(
            "badText", jsonrpccxx::GetHandle(std::function<std::string()>([] { return std::string("\xff\xfe"); })));
        // Counts executions rather than answers, which lets tests prove that a call without an id
        // was run, or that a refused batch was not.
        server.Add("run", jsonrpccxx::GetHandle(std::function<int()>([this] { return ++methodRuns; })));
        server.AddNotification(
            "notify", jsonrpccxx::GetNotificationHandle(std::function<void(int)>([this](int x) { notified += x; })));
    }

    // Works only for requests that get an answer. A notification yields an empty string, which
    // json::parse rejects with an exception, so those tests call HandleRequest directly.
    json Call(const std::string& request) { return json::parse(server.HandleRequest(request)); }

    jsonrpccxx::JsonRpc2Server server;
    std::atomic<int> methodRuns{0};
    std::atomic<int> notified{0};
};

TEST_F(Server2Test, AnswersResultsOfPositionalAndNamedCalls)
{
    struct Case
    {
        const char* request;
        json result;
    };
    // The two limits of a 32-bit int and the largest 32-bit unsigned must pass through unchanged.
    // Absent, null and empty params count alike as no arguments. In the last case the named
    // arguments come in reverse order with an extra "x"; they are matched by name and the extra
    // one is ignored.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"add","params":[41,1]})", 42},
        {R"({"jsonrpc":"2.0","id":1,"method":"add","params":[-2147483648,0]})", -2147483648LL},
        {R"({"jsonrpc":"2.0","id":1,"method":"add","params":[2147483647,0]})", 2147483647},
        {R"({"jsonrpc":"2.0","id":1,"method":"half","params":[3]})", 1.5},
        {R"({"jsonrpc":"2.0","id":1,"method":"negate","params":[true]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"count","params":[4294967295]})", 4294967295U},
        {R"({"jsonrpc":"2.0","id":1,"method":"getHostIP"})", "127.0.0.1"},
        {R"({"jsonrpc":"2.0","id":1,"method":"getHostIP","params":null})", "127.0.0.1"},
        {R"({"jsonrpc":"2.0","id":1,"method":"getHostIP","params":[]})", "127.0.0.1"},
        {R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":["10.0.0.1",30004]})", "10.0.0.1:30004"},
        {R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":{"port":30004,"ip":"10.0.0.1","x":1}})",
            "10.0.0.1:30004"},
    };
    for (const auto& c : cases) {
        const json reply = Call(c.request);
        // value() yields null if "result" is missing, so an unexpected error reply shows up as a
        // failed comparison. Indexing a const json with an absent key would be undefined
        // behaviour.
        EXPECT_EQ(reply.value("result", json()), c.result) << c.request;
        EXPECT_EQ(reply["jsonrpc"], "2.0");
        EXPECT_EQ(reply["id"], 1);
        EXPECT_FALSE(reply.contains("error")) << reply;
    }
}

TEST_F(Server2Test, KeepsTheIdOfTheRequest)
{
    EXPECT_EQ(Call(R"({"jsonrpc":"2.0","id":"abc","method":"getHostIP"})")["id"], "abc");
    // An explicit null id still makes this a call that is answered; only leaving the id field out
    // makes it a notification.
    EXPECT_EQ(Call(R"({"jsonrpc":"2.0","id":null,"method":"getHostIP"})")["id"], nullptr);
    EXPECT_EQ(Call(R"({"jsonrpc":"2.0","id":7,"method":"nope"})")["id"], 7);
}

struct ErrorCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only characters GoogleTest accepts there, without spaces or dashes.
    const char* name;
    const char* request;
    int code;
    const char* message;
    // Held as json because the expected id is either the number that was sent or null, for
    // requests whose id couldn't be taken over.
    json id;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Failure output then names the case instead of dumping the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class Server2ErrorTest : public Server2Test, public ::testing::WithParamInterface<ErrorCase>
{ };

TEST_P(Server2ErrorTest, AnswersTheError)
{
    const auto& c = GetParam();
    const json reply = Call(c.request);
    // Must be an ASSERT: the lines below index "error" in a const json, which is undefined if the
    // key is absent.
    ASSERT_TRUE(reply.contains("error")) << reply;
    EXPECT_FALSE(reply.contains("result"));
    EXPECT_EQ(reply["error"]["code"], c.code);
    EXPECT_EQ(reply["error"]["message"], c.message);
    EXPECT_EQ(reply["id"], c.id);
}

// The JSON token decides the type, not its numeric value: 180.0 and 1e2 are floats and refused for
// an int. Non-negative integers are reported as "unsigned integer", hence that wording for a plain
// 1. A wrong type and a wrong range are distinct errors: -1 for an unsigned is a type error,
// 4294967296 a range error. Names registered with a method appear in messages even if the call
// passed its arguments by position. The id is null where the request's own id is invalid or there
// is no single request to take it from.
INSTANTIATE_TEST_SUITE_P(Errors, Server2ErrorTest,
    ::testing::Values(ErrorCase{"TooManyArguments", R"({"jsonrpc":"2.0","id":1,"method":"limited","params":[1,2]})",
                          -32602, "invalid parameter: expected 1 argument(s), but found 2", 1},
        ErrorCase{"TooFewArguments", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1]})", -32602,
            "invalid parameter: expected 2 argument(s), but found 1", 1},
        ErrorCase{"FractionForInt", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[100.5,1]})", -32602,
            "invalid parameter: must be integer, but is float for parameter 0", 1},
        ErrorCase{"WholeFloatForInt", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1,180.0]})", -32602,
            "invalid parameter: must be integer, but is float for parameter 1", 1},
        ErrorCase{"ExponentForInt", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1e2,1]})", -32602,
            "invalid parameter: must be integer, but is float for parameter 0", 1},
        ErrorCase{"StringForInt", R"({"jsonrpc":"2.0","id":1,"method":"add","params":["1",1]})", -32602,
            "invalid parameter: must be integer, but is string for parameter 0", 1},
        ErrorCase{"NullForInt", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[null,1]})", -32602,
            "invalid parameter: must be integer, but is null for parameter 0", 1},
        ErrorCase{"BoolForInt", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[true,1]})", -32602,
            "invalid parameter: must be integer, but is boolean for parameter 0", 1},
        ErrorCase{"IntForString", R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":[1,2]})", -32602,
            "invalid parameter: must be string, but is unsigned integer for parameter \"ip\"", 1},
        ErrorCase{"StringForNamedInt", R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":["a","b"]})", -32602,
            "invalid parameter: must be integer, but is string for parameter \"port\"", 1},
        ErrorCase{"IntForBool", R"({"jsonrpc":"2.0","id":1,"method":"negate","params":[1]})", -32602,
            "invalid parameter: must be boolean, but is unsigned integer for parameter 0", 1},
        ErrorCase{"StringForFloat", R"({"jsonrpc":"2.0","id":1,"method":"half","params":["x"]})", -32602,
            "invalid parameter: must be float, but is string for parameter 0", 1},
        ErrorCase{"NegativeForUnsigned", R"({"jsonrpc":"2.0","id":1,"method":"count","params":[-1]})", -32602,
            "invalid parameter: must be unsigned integer, but is integer for parameter 0", 1},
        ErrorCase{"AboveIntRange", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[2147483648,1]})", -32602,
            "invalid parameter: exceeds value range of integer for parameter 0", 1},
        ErrorCase{"BelowIntRange", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1,-2147483649]})", -32602,
            "invalid parameter: exceeds value range of integer for parameter 1", 1},
        ErrorCase{"AboveUnsignedRange", R"({"jsonrpc":"2.0","id":1,"method":"count","params":[4294967296]})", -32602,
            "invalid parameter: exceeds value range of unsigned integer for parameter 0", 1},
        ErrorCase{"NamedRangeOfNamedInt",
            R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":{"ip":"a","port":4294967296}})", -32602,
            "invalid parameter: exceeds value range of integer for parameter \"port\"", 1},
        ErrorCase{"MethodRangeCheck", R"({"jsonrpc":"2.0","id":1,"method":"limited","params":[600]})", -32602,
            "invalid parameter: exceeds value range of 0..550 for parameter 0", 1},
        ErrorCase{"MethodRangeCheckNamed", R"({"jsonrpc":"2.0","id":1,"method":"limitedNamed","params":[60]})", -32602,
            "invalid parameter: exceeds value range of 0..50 for parameter \"volts\"", 1},
        ErrorCase{"NamedForPositionalOnly", R"({"jsonrpc":"2.0","id":1,"method":"getHostIP","params":{}})", -32602,
            "invalid parameter: procedure doesn't support named parameter", 1},
        ErrorCase{"MissingNamed", R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":{"ip":"a"}})", -32602,
            "invalid parameter: missing named parameter \"port\"", 1},
        ErrorCase{"UnknownMethod", R"({"jsonrpc":"2.0","id":1,"method":"getBaseInfo","params":[]})", -32601,
            "method not found: getBaseInfo", 1},
        ErrorCase{"NotificationNameCalledAsMethod", R"({"jsonrpc":"2.0","id":1,"method":"notify","params":[1]})",
            -32601, "method not found: notify", 1},
        ErrorCase{"MissingVersion", R"({"id":1,"method":"add","params":[1,2]})", -32600,
            "invalid request: missing jsonrpc field set to \"2.0\"", 1},
        ErrorCase{"WrongVersion", R"({"jsonrpc":"1.0","id":1,"method":"add","params":[1,2]})", -32600,
            "invalid request: missing jsonrpc field set to \"2.0\"", 1},
        ErrorCase{"MissingMethod", R"({"jsonrpc":"2.0","id":1})", -32600,
            "invalid request: method field must be a string", 1},
        ErrorCase{"MethodNotString", R"({"jsonrpc":"2.0","id":1,"method":5})", -32600,
            "invalid request: method field must be a string", 1},
        ErrorCase{"BadId", R"({"jsonrpc":"2.0","id":[1],"method":"add"})", -32600,
            "invalid request: id field must be an integer, a string or null", nullptr},
        ErrorCase{"BadParams", R"({"jsonrpc":"2.0","id":1,"method":"add","params":"1,2"})", -32600,
            "invalid request: params field must be an array, object or null", 1},
        ErrorCase{"NeitherObjectNorArray", R"(42)", -32600, "invalid request: expected array or object", nullptr},
        ErrorCase{"EmptyBatch", R"([])", -32600, "invalid request: expected array or object", nullptr},
        ErrorCase{
            "MethodThrows", R"({"jsonrpc":"2.0","id":1,"method":"fails"})", -32603, "internal server error: boom", 1}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(Server2Test, ParseErrorCarriesTheParserTextAndNullId)
{
    // The text breaks off after "method":, so the id 1 in front of it is never recovered and the
    // reply has to carry null.
    const json reply = Call(R"({"jsonrpc":"2.0","id":1,"method":)");
    EXPECT_EQ(reply["error"]["code"], -32700);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    // The parser's own wording isn't pinned; the next check just requires that some text follows
    // the prefix.
    EXPECT_EQ(reply["error"]["message"].get<std::string>().rfind("parse error: ", 0), 0u);
    EXPECT_GT(reply["error"]["message"].get<std::string>().size(), std::string("parse error: ").size());
    EXPECT_EQ(reply["id"], nullptr);
}

// A notification is carried out and gets no answer: a client that switches
// the gas off without waiting for the answer must not find it on.
TEST_F(Server2Test, NotificationsAreCarriedOutButNotAnswered)
{
    EXPECT_EQ(server.HandleRequest(R"({"jsonrpc":"2.0","method":"notify","params":[5]})"), "");
    EXPECT_EQ(notified, 5);
    // "run" is registered with Add, not AddNotification. Leaving out the id is enough to suppress
    // the answer, yet the method is executed.
    EXPECT_EQ(server.HandleRequest(R"({"jsonrpc":"2.0","method":"run"})"), "");
    EXPECT_EQ(methodRuns, 1);
    // Its errors are silent, whatever goes wrong.
    for (const char* silent :
        {R"({"jsonrpc":"2.0","method":"nope"})", R"({"jsonrpc":"2.0","method":"notify","params":["x"]})",
            R"({"jsonrpc":"2.0","method":"add","params":[1]})", R"({"jsonrpc":"2.0","method":"fails"})"}) {
        SCOPED_TRACE(silent);
        EXPECT_EQ(server.HandleRequest(silent), "");
    }
    // Still 5: the string "x" was refused as an int before the handler could add anything.
    EXPECT_EQ(notified, 5);
}

TEST_F(Server2Test, BatchAnswersEveryRequestButNotifications)
{
    // Mixes a good call, a notification, a method called without id, an unknown method and a bare
    // number that is no request at all.
    const json reply = Call(R"([
    {"jsonrpc":"2.0","id":1,"method":"add","params":[1,2]},
    {"jsonrpc":"2.0","method":"notify","params":[3]},
    {"jsonrpc":"2.0","method":"run"},
    {"jsonrpc":"2.0","id":2,"method":"nope"},
    7
  ])");
    ASSERT_TRUE(reply.is_array());
    // Five entries give three answers: the second and third have no id and leave no gap, so the
    // unknown method is answered at index 1 and the number 7 at index 2.
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[0]["result"], 3);
    EXPECT_EQ(reply[1]["error"]["code"], -32601);
    EXPECT_EQ(reply[1]["id"], 2);
    EXPECT_EQ(reply[2]["error"]["code"], -32600);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(methodRuns, 1) << "a method called without id in a batch is run";

    // With nothing to answer, the reply is an empty string rather than an empty array.
    EXPECT_EQ(server.HandleRequest(R"([{"jsonrpc":"2.0","method":"notify","params":[1]}])"), "");
    EXPECT_EQ(server.HandleRequest(R"([{"jsonrpc":"2.0","method":"run"},{"jsonrpc":"2.0","method":"run"}])"), "");
    // One run from the first batch plus two from the last.
    EXPECT_EQ(methodRuns, 3);
}

// One batch may neither ask for an unbounded number of calls nor hold its
// worker for the sum of every call's own bound.
TEST_F(Server2Test, BatchesAreBoundedInCallsAndTime)
{
    // Builds a batch whose ids equal the positions 0 to calls - 1, so an answer can be traced to
    // its place in the batch.
    auto batchOf = [](std::size_t calls, const std::string& method) {
        json batch = json::array();
        for (std::size_t i = 0; i < calls; ++i)
            batch.push_back({{"jsonrpc", "2.0"}, {"id", i}, {"method", method}, {"params", json::array()}});
        return batch.dump();
    };
    const json largest = Call(batchOf(jsonrpccxx::kMaxBatchCalls, "run"));
    ASSERT_TRUE(largest.is_array());
    EXPECT_EQ(largest.size(), jsonrpccxx::kMaxBatchCalls);
    // One call over the limit refuses the batch as a whole: the reply is a single error object,
    // not an array of errors.
    const json tooMany = Call(batchOf(jsonrpccxx::kMaxBatchCalls + 1, "run"));
    EXPECT_EQ(tooMany["error"]["code"], -32600);
    EXPECT_EQ(tooMany["error"]["message"], "invalid request: a batch holds at most 100 calls");
    // The counter still shows just the calls of the largest permitted batch, which proves that
    // none of the oversized one was run before it was refused.
    EXPECT_EQ(methodRuns, static_cast<int>(jsonrpccxx::kMaxBatchCalls));

    // Each call sleeps at least 20 ms, so 50 of them need a second or more, ten times the 100 ms
    // granted to the batch below.
    server.Add("slow", jsonrpccxx::GetHandle(std::function<int()>([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 1;
    })));
    server.SetBatchTime(std::chrono::milliseconds(100));
    const json late = Call(batchOf(50, "slow"));
    ASSERT_EQ(late.size(), 50u);
    // How many calls fit depends on scheduling, so the test sets only loose bounds: at least one
    // ran and at least one was turned away. Those turned away must still be answered, which keeps
    // the reply at 50 entries.
    std::size_t run = 0;
    for (const auto& reply : late) {
        if (reply.contains("result")) {
            ++run;
            continue;
        }
        EXPECT_EQ(reply["error"]["code"], -32000);
        EXPECT_EQ(reply["error"]["message"], "batch time spent: call not run");
    }
    EXPECT_GE(run, 1u);
    EXPECT_LT(run, 50u);
    // The last call keeps its own id and place in the reply, whether or not it was run.
    EXPECT_EQ(late[49]["id"], 49);
}

// Calls that may neither wait for the calls before them in a batch nor be
// left out when its time is spent (a switch-off of the welder) go first,
// then the others in their order; one that a call carried out before it
// may have undone goes again in its place. Every call is answered in its
// place. Before, a switch-off behind a reading that spent the batch's time
// was answered "batch time spent: call not run" and never carried out.
TEST(Server2UrgentCalls, GoFirstWhateverTheBatchsTimeAndAgainWhereUndone)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> batch; // method names: "off", "on", "read"; "note-off" without id
        std::chrono::milliseconds batchTime;
        // Order in which the handlers really ran, repeats included; it can be longer than the
        // batch, whereas answers holds one entry per call with an id.
        std::vector<std::string> carriedOut;
        std::vector<std::string> answers; // the results, or the error codes
    };
    const auto ample = std::chrono::milliseconds(60000);
    // A budget of zero is used up before the first ordinary call, so whatever still runs does so
    // because it is urgent.
    const auto spent = std::chrono::milliseconds(0);
    // In the last case off, note-off and off run first, then read and on in their order. The on
    // may have undone the two switch-offs behind it, so these go again in their places, while the
    // off in front of it doesn't: seven runs for five calls, and four answers because note-off has
    // no id. With the time spent, on is not run, so nothing was undone and off isn't repeated.
    const Case cases[] = {
        {"a switch-off behind a reading", {"read", "off"}, ample, {"off", "read"}, {"read", "off"}},
        {"the same, the batch's time spent", {"read", "off"}, spent, {"off"}, {"-32000", "off"}},
        {"a notification of it", {"read", "note-off"}, spent, {"note-off"}, {"-32000"}},
        {"a switch-on before it", {"on", "off"}, ample, {"off", "on", "off"}, {"on", "off"}},
        {"a switch-on before it not run", {"on", "off"}, spent, {"off"}, {"-32000", "off"}},
        {"a switch-on after it", {"off", "on"}, ample, {"off", "on"}, {"off", "on"}},
        {"two, a switch-on between them", {"off", "read", "on", "note-off", "off"}, ample,
            {"off", "note-off", "off", "read", "on", "note-off", "off"}, {"off", "read", "on", "off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jsonrpccxx::JsonRpc2Server server;
        std::vector<std::string> carriedOut;
        for (const char* method : {"off", "on", "read", "note-off"}) {
            // The handler notes its name at the moment it runs, which exposes the execution order
            // that the reply, arranged by batch position, doesn't show. Capturing method by value
            // is sound because it points to a string literal.
            server.Add(method, jsonrpccxx::GetHandle(std::function<std::string()>([&carriedOut, method] {
                carriedOut.push_back(method);
                return std::string(method);
            })));
        }
        // Makes a predicate on the JSON of a call. The inner lambda copies the list, since the
        // parameter is gone by the time the server uses the predicate.
        const auto named = [](std::vector<std::string> methods) {
            return [methods](const json& call) {
                return std::find(methods.begin(), methods.end(), call.value("method", std::string())) != methods.end();
            };
        };
        // The first predicate picks the calls that go first; the second picks those that may undo
        // them and so cause a repeat.
        server.SetUrgentCalls({named({"off", "note-off"}), named({"on"})});
        server.SetBatchTime(c.batchTime);
        json batch = json::array();
        for (std::size_t i = 0; i < c.batch.size(); ++i) {
            json call = {{"jsonrpc", "2.0"}, {"method", c.batch[i]}, {"params", json::array()}};
            // Ids are batch positions, so a skipped notification leaves a gap in the ids that the
            // check at the end relies on.
            if (c.batch[i] != "note-off")
                call["id"] = i;
            batch.push_back(call);
        }
        const json reply = json::parse(server.HandleRequest(batch.dump()));
        EXPECT_EQ(carriedOut, c.carriedOut);
        std::vector<std::string> answers;
        for (const json& answer : reply)
            answers.push_back(
                answer.contains("result") ? answer["result"].get<std::string>() : answer["error"]["code"].dump());
        EXPECT_EQ(answers, c.answers);
        // i walks the batch and a walks the answers; a notification advances only i. For off,
        // read, on, note-off, off the ids must be 0, 1, 2, 4. The bound on a avoids reading past a
        // reply that is too short.
        for (std::size_t i = 0, a = 0; i < c.batch.size(); ++i) {
            if (c.batch[i] != "note-off" && a < reply.size()) {
                EXPECT_EQ(reply[a++]["id"], i) << "answered out of place";
            }
        }
    }
}

// A client matches answers to calls by their id: an id comes back in the
// very text it was sent in, or the call is refused. Numbers with a fraction
// or an exponent, and integers past 64 bits, would come back as other text.
TEST_F(Server2Test, IdsComeBackAsSentOrTheCallIsRefused)
{
    struct Case
    {
        const char* id;
        const char* answeredId; // nullptr: refused with -32600 and id null
    };
    // The accepted integers reach exactly to the lowest signed and the highest unsigned 64-bit
    // value; one step beyond either is refused. 7.0 is refused although it equals 7, since its
    // text differs.
    const Case cases[] = {
        {"7", "7"},
        {"-0", "-0"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
        {R"("call-7")", R"("call-7")"},
        {"null", "null"},
        {"18446744073709551616", nullptr},
        {"-9223372036854775809", nullptr},
        {"123456789012345678901234567890", nullptr},
        {"1.5", nullptr},
        {"1e3", nullptr},
        {"7.0", nullptr},
        {"true", nullptr},
        {"{}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each id is tried alone and as a batch of one, as both forms must treat it alike.
        for (const bool batch : {false, true}) {
            const std::string call
                = std::string(R"({"jsonrpc":"2.0","id":)") + c.id + R"(,"method":"add","params":[1,2]})";
            const std::string reply = server.HandleRequest(batch ? "[" + call + "]" : call);
            const json answer = batch ? json::parse(reply).at(0) : json::parse(reply);
            if (c.answeredId) {
                // Searches the raw reply because parsing would hide the difference: -0 parses to
                // the same number as 0. The comma in the search text marks the end of the id, so 7
                // can't be satisfied by 70.
                EXPECT_NE(reply.find(std::string(R"("id":)") + c.answeredId + ","), std::string::npos) << reply;
                EXPECT_EQ(answer["result"], 3) << reply;
            } else {
                EXPECT_EQ(answer["error"]["code"], -32600) << reply;
                EXPECT_EQ(answer["id"], nullptr) << reply;
            }
        }
    }
}

// The front reads how each request gives its id off the text: the parsed
// value cannot tell -0 from 0, and notifications are sorted out before
// anything is parsed. It must read the text as the parser does.
TEST(RequestIds, AreReadAsTheParserReadsThem)
{
    using Id = jsonrpccxx::RequestIds::Id;
    struct Case
    {
        const char* name;
        std::string body;
        // One entry for each request in order, or for each element of a batch, including elements
        // that are no request.
        std::vector<Id> ids; // empty: not read to its end
    };
    const Case cases[] = {
        {"a call", R"({"jsonrpc":"2.0","id":7,"method":"m"})", {Id::Other}},
        {"a notification", R"( {"jsonrpc":"2.0","method":"m","params":[{"id":1}]} )", {Id::None}},
        {"the id -0", R"({"id" : -0 ,"method":"m"})", {Id::NegativeZero}},
        {"ids that only look like -0", R"([{"id":-0.0},{"id":"-0"},{"id":-01}])", {Id::Other, Id::Other, Id::Other}},
        {"the last of two ids counts", R"([{"id":-0,"id":1},{"id":1,"id":-0}])", {Id::Other, Id::NegativeZero}},
        {"an id key with escapes", R"({"\u0069\u0064":-0,"i\"d":1})", {Id::NegativeZero}},
        {"keys and strings holding quotes and brackets", R"({"m\"}":"{\"id\":1}]","x":{"id":[1,{"id":2}]}})",
            {Id::None}},
        {"a batch with what is no request", R"([1,{"method":"m"},[{"id":1}],"x"])",
            {Id::NoRequest, Id::None, Id::NoRequest, Id::NoRequest}},
        {"a byte order mark", "\xEF\xBB\xBF{\"id\":-0}", {Id::NegativeZero}},
        {"an empty batch", "[]", {}},
        {"text after the request", R"({"method":"m"} {"id":1})", {}},
        {"a string never ended", R"({"method":"m\"})", {}},
        {"an object never closed", std::string(100000, '[') + "{\"method\":\"m\"", {}},
        {"no JSON", "method", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonrpccxx::RequestIds::of(c.body), c.ids);
        // The test for empty is needed because all_of is true on an empty range: without it, an
        // empty batch or unreadable text would be expected to count as notifications. A batch with
        // even one call or non-request isn't notifications only.
        const bool notification
            = !c.ids.empty() && std::all_of(c.ids.begin(), c.ids.end(), [](Id id) { return id == Id::None; });
        EXPECT_EQ(jsonrpccxx::RequestIds::onlyNotifications(c.body), notification);
    }
}

TEST_F(Server2Test, ResultTextThatIsNotUtf8StillGivesAReply)
{
    // The JSON library by default throws when it writes a string that isn't valid UTF-8. The test
    // asks just for a parseable reply with a string result and leaves open which characters
    // replace the bad bytes.
    const json reply = Call(R"({"jsonrpc":"2.0","id":1,"method":"badText"})");
    EXPECT_TRUE(reply["result"].is_string());
}

TEST(Server2Registration, RefusesTakenAndReservedNames)
{
    jsonrpccxx::JsonRpc2Server server;
    auto handle = jsonrpccxx::GetHandle(std::function<int()>([] { return 1; }));
    EXPECT_TRUE(server.Add("a", handle));
    EXPECT_FALSE(server.Add("a", handle));
    // Methods and notifications share one set of names, so a notification can't take the name of a
    // method either.
    EXPECT_FALSE(server.AddNotification("a", jsonrpccxx::GetNotificationHandle(std::function<void()>([] {}))));
    // JSON-RPC 2.0 reserves names starting with "rpc." for its own use.
    EXPECT_FALSE(server.Add("rpc.discover", handle));
}

// Has one changing and one const member function, so that binding is tested for both kinds.
struct Counter
{
    int value = 0;
    int bump(int by) { return value += by; }
    int read() const { return value; }
};

TEST(Server2Registration, BindsMemberFunctions)
{
    // Declared before the server, so it is destroyed after it and the bound handlers don't outlive
    // their object.
    Counter counter;
    jsonrpccxx::JsonRpc2Server server;
    server.Add("bump", jsonrpccxx::GetHandle(&Counter::bump, counter));
    server.Add("read", jsonrpccxx::GetHandle(&Counter::read, static_cast<const Counter&>(counter)));
    server.HandleRequest(R"({"jsonrpc":"2.0","id":1,"method":"bump","params":[4]})");
    // Reading 4 shows that both handles work on this very counter: had bump been bound to a copy,
    // the value read here would still be 0.
    EXPECT_EQ(json::parse(server.HandleRequest(R"({"jsonrpc":"2.0","id":1,"method":"read"})"))["result"], 4);
}

// Hostile bodies: each once crashed a server, escaped the handler, or was
// echoed back whole.
TEST_F(Server2Test, HostileBodiesAreAnsweredWithShortErrors)
{
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Counting the request object and the params array, this nests 102 levels deep and must be
    // refused before the method is looked at.
    const std::string deepParams
        = R"({"jsonrpc":"2.0","id":1,"method":"add","params":[)" + std::string(100, '[') + std::string(100, ']') + "]}";
    // The request object, the params array and 62 inner arrays make 64 levels, which is still
    // accepted. The expected -32602 proves it: the call got as far as argument checking, where an
    // array is no int.
    const std::string atLimit = R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1,)" + std::string(62, '[') + "2"
        + std::string(62, ']') + "]}";
    const std::string hugeMethod = R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(100000, 'm') + R"("})";
    const std::string hugeBody = R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(2 * 1024 * 1024, 'm') + R"("})";
    const std::string unterminated = R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(100000, 'x');
    struct Case
    {
        const char* name;
        std::string body;
        int code;
    };
    // The codes tell at which stage a body is stopped. 1e400 exceeds the range of a double and
    // fails in the parser. A 25-digit integer does parse, but no longer as an integer, so it fails
    // as an argument with -32602 and as an id with -32600.
    const Case cases[] = {
        {"200000 nested arrays", deep, -32600},
        {"deeply nested parameters", deepParams, -32600},
        {"nesting within the limit reaches the method", atLimit, -32602},
        {"float that overflows a double", R"({"jsonrpc":"2.0","id":1,"method":"half","params":[1e400]})", -32700},
        {"negative float that overflows", R"({"jsonrpc":"2.0","id":1,"method":"half","params":[-1e400]})", -32700},
        {"25-digit integer", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1234567890123456789012345,1]})",
            -32602},
        {"25-digit id", R"({"jsonrpc":"2.0","id":1234567890123456789012345,"method":"nope"})", -32600},
        {"100000-character method name", hugeMethod, -32601},
        {"body over the size limit", hugeBody, -32600},
        {"unterminated 100000-character string", unterminated, -32700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // text is declared outside the macro so that it can be examined afterwards; an exception
        // ends the test here, as there would be no reply to check.
        ASSERT_NO_THROW(text = server.HandleRequest(c.body));
        const json reply = json::parse(text);
        EXPECT_EQ(reply["error"]["code"], c.code) << text.substr(0, 300);
        // The bound holds even for the 100000-character method name, so an error message has to
        // shorten what it quotes from the request.
        EXPECT_LT(text.size(), 600u);
    }
}

TEST_F(Server2Test, ErrorMessagesShowControlCharactersEscaped)
{
    // The JSON escapes decode to a real line feed and a real zero byte inside the name. The
    // message must show them as the visible text \x0A and \x00, and the zero byte must not cut the
    // name off before the c.
    const json reply = Call(R"({"jsonrpc":"2.0","id":1,"method":"a\nb\u0000c"})");
    EXPECT_EQ(reply["error"]["message"], "method not found: a\\x0Ab\\x00c");
}

} // namespace
