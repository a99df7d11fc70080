// The JSON-RPC HTTP front beside crowds that hold more connections than it
// keeps and come back as soon as it closes one: it makes room by what a
// connection does, so every caller whose request arrives whole or comes at
// a steady pace is answered.

#include <gtest/gtest.h>

#include "jsonrpccxx/cpp_http_lib_server_connector.h"
#include "jsonrpccxx/json_rpc2_server.h"
#include "support/reconnecting_crowd.h"

namespace {

// Before, beside tricklers every call sent in parts was cut (requests under
// way gave way by their age), and beside either crowd a whole call that
// left a moment after its connect was often closed unanswered (a newcomer
// was closed before it had the time to send).
TEST(HttpFrontCrowds, CallersAreAnsweredBesideCrowdsAboveTheCap)
{
    jsonrpccxx::JsonRpc2Server server;
    server.Add("add", jsonrpccxx::GetHandle(std::function<int(int, int)>([](int a, int b) { return a + b; })));
    jsonrpccxx::CppHttpLibServerConnector listener{server, 0};
    ASSERT_TRUE(listener.StartListening());
    test_support::expectCallersAnsweredBesideCrowds(listener.Port(),
        test_support::post(R"({"jsonrpc":"2.0","id":7,"method":"add","params":[40,2]})"), "\"result\":42");
}

} // namespace
