/*
 * Exercises a JSON-RPC 2.0 client with a connector in place of a server, so a test controls both
 * ends of the exchange. A test puts text into the connector's reply, makes a call, and then looks
 * at the request the connector parsed, at the converted result or at the exception. Failing
 * replies to a single call sit in a table that runs one test body, while batches have a test of
 * their own because their replies must be matched to calls by id.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "jsonrpccxx/json_rpc_client.h"

using jsonrpccxx::json;

namespace {

// Records the request and answers a canned reply.
class ScriptedConnector : public jsonrpccxx::IClientConnector
{
public:
    std::string Send(const std::string& request) override
    {
        // Kept parsed rather than as text, so comparisons do not depend on key order or spacing.
        // Malformed request text would make parse throw here, inside the client's call.
        lastRequest = json::parse(request);
        return reply;
    }
    std::string reply;
    json lastRequest;
};

class ClientTest : public ::testing::Test
{
protected:
    // Must stay above client, whose initialiser uses it: members are built in declaration order
    // and destroyed in reverse.
    ScriptedConnector connector;
    jsonrpccxx::JsonRpcClient client{connector, jsonrpccxx::version::v2};
};

TEST_F(ClientTest, SendsPositionalAndNamedRequests)
{
    // This reply serves all the calls below, including the one sent with id "x", so the test
    // relies on a single call accepting a reply whose id differs.
    connector.reply = R"({"jsonrpc":"2.0","id":1,"result":0})";
    client.CallMethod<int>(1, "setHost", {"127.0.0.1", 30004});
    EXPECT_EQ(connector.lastRequest,
        json::parse(R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":["127.0.0.1",30004]})"));

    // A call without arguments still sends params, as an empty array.
    client.CallMethod<int>(1, "getHostPort");
    EXPECT_EQ(connector.lastRequest["params"], json::array());

    client.CallMethodNamed<int>("x", "setHost", {{"ip", "a"}, {"port", 1}});
    EXPECT_EQ(connector.lastRequest["params"], json::parse(R"({"ip":"a","port":1})"));
    EXPECT_EQ(connector.lastRequest["id"], "x");

    // A notification is marked by having no id at all. The check uses contains because operator[]
    // on a mutable object would insert a null id.
    client.CallNotification("ping", {1});
    EXPECT_FALSE(connector.lastRequest.contains("id"));
}

TEST_F(ClientTest, ConvertsResults)
{
    connector.reply = R"({"jsonrpc":"2.0","id":1,"result":7.9})";
    EXPECT_EQ(client.CallMethod<int>(1, "f"), 7); // a fraction is cut off
    EXPECT_DOUBLE_EQ(client.CallMethod<double>(1, "f"), 7.9);
    // The id comes back as the text "1" though the call sent the number 1, and the call must still
    // succeed. The set sorts its elements, so ["b","a"] equals {"a", "b"}.
    connector.reply = R"({"jsonrpc":"2.0","id":"1","result":["b","a"]})";
    EXPECT_EQ(client.CallMethod<std::set<std::string>>(1, "f"), (std::set<std::string>{"a", "b"}));
    connector.reply = R"({"jsonrpc":"2.0","id":1,"result":"text"})";
    EXPECT_EQ(client.CallMethod<std::string>(1, "f"), "text");
}

struct FailureCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    const char* reply;
    int code;
    // Compared as a prefix, since some messages go on with details that the table does not fix.
    const char* messageStart;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClientFailureTest : public ClientTest, public ::testing::WithParamInterface<FailureCase>
{ };

TEST_P(ClientFailureTest, ThrowsTheError)
{
    connector.reply = GetParam().reply;
    try {
        client.CallMethod<int>(1, "f");
        // Returns from the test body when the call succeeds. An exception of another type passes
        // the handler below and fails the test as well.
        FAIL() << "no exception";
    } catch (const jsonrpccxx::JsonRpcException& e) {
        EXPECT_EQ(e.Code(), GetParam().code);
        // With start position 0, rfind can match nowhere but at the beginning, so a result of 0
        // means "starts with".
        EXPECT_EQ(e.Message().rfind(GetParam().messageStart, 0), 0u) << e.Message();
    }
}

// Three outcomes are told apart. Text that cannot be parsed gives -32700; a reply that parses but
// has no usable result gives -32603; an error object keeps the server's own code, as -32602 with
// "bad" shows. The text "7" is not converted to an int.
INSTANTIATE_TEST_SUITE_P(Replies, ClientFailureTest,
    ::testing::Values(FailureCase{"NotJson", "<html>", -32700, "invalid JSON response from server: "},
        // A number no double holds is an answer that cannot be read, wherever
        // it stands, not a JSON library's error of another kind.
        FailureCase{"ResultBeyondADouble", R"({"jsonrpc":"2.0","id":1,"result":1e999})", -32700,
            "invalid JSON response from server: "},
        FailureCase{"ErrorCodeBeyondADouble", R"({"jsonrpc":"2.0","id":1,"error":{"code":-1e999,"message":"m"}})",
            -32700, "invalid JSON response from server: "},
        FailureCase{"IdBeyondADouble", R"({"jsonrpc":"2.0","id":1e999,"result":0})", -32700,
            "invalid JSON response from server: "},
        FailureCase{
            "ErrorObject", R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"bad"}})", -32602, "bad"},
        FailureCase{"ErrorString", R"({"jsonrpc":"2.0","id":1,"error":"went wrong"})", -32603, "went wrong"},
        FailureCase{"NoResult", R"({"jsonrpc":"2.0","id":1})", -32603,
            "invalid server response: neither \"result\" nor \"error\" fields found"},
        FailureCase{"NoId", R"({"jsonrpc":"2.0","result":1})", -32603,
            "invalid server response: neither \"result\" nor \"error\" fields found"},
        FailureCase{
            "NotAnObject", R"([1])", -32603, "invalid server response: neither \"result\" nor \"error\" fields found"},
        FailureCase{"NullResult", R"({"jsonrpc":"2.0","id":1,"result":null})", -32603, "invalid server response: "},
        FailureCase{"StringResult", R"({"jsonrpc":"2.0","id":1,"result":"7"})", -32603, "invalid server response: "},
        FailureCase{"ObjectResult", R"({"jsonrpc":"2.0","id":1,"result":{}})", -32603, "invalid server response: "}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ClientTest, ArrayOfNumbersIsNotASetOfStrings)
{
    // The container matches but its elements do not: numbers must be refused, not turned into
    // texts.
    connector.reply = R"({"jsonrpc":"2.0","id":1,"result":[1,2]})";
    EXPECT_THROW(client.CallMethod<std::set<std::string>>(1, "f"), jsonrpccxx::JsonRpcException);
}

// A batch goes as one request; each reply is found by its id, whatever
// the order the server answers in.
TEST_F(ClientTest, BatchesGoAsOneRequestAndRepliesAreMatchedByTheirIds)
{
    // Id 8 stands before id 7 on purpose: replies taken in order of arrival would put the error
    // into replies[0].
    connector.reply = R"([{"jsonrpc":"2.0","id":8,"error":{"code":-6,"message":"unknown signal"}},
                          {"jsonrpc":"2.0","id":7,"result":0}])";
    // Ids count up from the first argument, so the two calls go out as 7 and 8.
    const auto replies
        = client.CallBatch(7, {{"modbusSetSignalUpdateFrequency", {"ARC", 1}}, {"modbusGetSignalStatus", {"ARC"}}});
    EXPECT_EQ(connector.lastRequest, json::parse(R"([
        {"jsonrpc":"2.0","id":7,"method":"modbusSetSignalUpdateFrequency","params":["ARC",1]},
        {"jsonrpc":"2.0","id":8,"method":"modbusGetSignalStatus","params":["ARC"]}])"));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(jsonrpccxx::JsonRpcClient::Result(replies[0]), 0);
    try {
        // An error reply to one call does not make CallBatch throw; it surfaces when Result is
        // asked for that reply.
        jsonrpccxx::JsonRpcClient::Result(replies[1]);
        ADD_FAILURE() << "the error reply is thrown";
    } catch (const jsonrpccxx::JsonRpcException& e) {
        EXPECT_EQ(e.Code(), -6);
    }

    // What does not answer every call is a failure of the whole batch.
    for (const char* reply : {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"too many"}})",
             R"([{"jsonrpc":"2.0","id":7,"result":0}])", R"([{"jsonrpc":"2.0","id":9,"result":0}])", "[]", "7",
             "not json", R"([{"jsonrpc":"2.0","id":7,"result":0},{"jsonrpc":"2.0","id":8,"result":1e999}])"}) {
        SCOPED_TRACE(reply);
        connector.reply = reply;
        // The calls have ids 7 and 8. The replies are a lone error object, a list without 8, a
        // list with the foreign id 9, an empty list, a bare number, text that is not JSON, and a
        // list holding a number beyond a double.
        EXPECT_THROW(client.CallBatch(7, {{"a", json::array()}, {"b", json::array()}}), jsonrpccxx::JsonRpcException);
    }
}

} // namespace
