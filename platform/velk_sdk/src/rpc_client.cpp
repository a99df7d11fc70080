/*
 * Front of the SDK: it owns the one RpcChannel and hands it to the interfaces it creates, so they
 * share its connection, login, time-out and hand-over mode. Connection calls report failures as
 * codes, while the queries for names throw VelkException.
 */
#include "velk_sdk/rpc_client.h"

#include <algorithm>

#include "rpc_channel.h"

namespace tesk {
namespace velk_sdk {

using namespace common_interface;

RpcClient::RpcClient(int /*flags*/)
    : channel_(std::make_shared<RpcChannel>())
    , math_(std::make_shared<Math>())
{ }

RpcClient::~RpcClient() = default;

int RpcClient::connect(const std::string& ip, int port)
{
    return channel_->connect(ip, port);
}

int RpcClient::disconnect()
{
    return channel_->disconnect();
}

bool RpcClient::hasConnected()
{
    return channel_->connected();
}

int RpcClient::login(const std::string& user, const std::string& password)
{
    return channel_->login(user, password);
}

int RpcClient::logout()
{
    return channel_->logout();
}

bool RpcClient::hasLogined()
{
    return channel_->loggedIn();
}

int RpcClient::setRequestTimeout(int milliseconds)
{
    // The channel would raise such a value to 1; here 0 is refused and the old time-out stays.
    if (milliseconds < 1)
        return InvalidParameter;
    channel_->setTimeout(milliseconds);
    return Success;
}

void RpcClient::handOver(bool on)
{
    channel_->handOver(on);
}

std::vector<int> RpcClient::awaitHandedOver(int timeoutMs)
{
    return channel_->awaitHandedOver(timeoutMs);
}

MathPtr RpcClient::getMath()
{
    return math_;
}

std::vector<std::string> RpcClient::getRobotNames()
{
    return channel_->callAs<std::vector<std::string>>("getRobotNames");
}

RobotInterfacePtr RpcClient::getRobotInterface(const std::string& name)
{
    // Asked anew on each call, which costs a request. Get interfaces before handOver(true): while
    // that is on, this request is only collected and throws instead of returning names.
    const std::vector<std::string> names = getRobotNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        throw VelkException(UnknownName, "getRobotInterface: the controller has no robot \"" + name + "\"");
    return std::make_shared<RobotInterface>(channel_, name);
}

RuntimeMachinePtr RpcClient::getRuntimeMachine()
{
    // Made without a request, so this works before connect() too.
    return std::make_shared<RuntimeMachine>(channel_);
}

RegisterControlPtr RpcClient::getRegisterControl()
{
    return std::make_shared<RegisterControl>(channel_);
}

} // namespace velk_sdk
} // namespace tesk
