#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tesk::common_interface {
class RegisterControl;
}
namespace tesk::velk_sdk {
class RpcClient;
}

namespace weld_agent {

// Requests about the welder's signals handed to the controller together,
// as one request: the controller carries them out in their order and
// answers them all after one answer time. Beside a controller that takes
// seconds to answer, the fourteen signals are so registered, or moved with
// the switch-off of the welder they leave, in one answer instead of forty,
// and nothing of another request comes between two of them.
class WelderSignalBatch
{
public:
    enum class Kind { SwitchOff, Delete, Add, RunState, UpdateFrequency };
    struct Call
    {
        Kind kind;
        std::string signal;
        // Of an Add and a RunState: the signal's address on the welder.
        int address = 0;
        // Of an Add: the kind of signal (tesk::common_interface::ModbusSignalType).
        int type = 0;
        // The controller's answer; RequestTimeout until it has come.
        int code = 0;
    };

    void switchOff(const std::string& signal);
    void remove(const std::string& signal);
    void add(const std::string& device, int slave, int address, int type, const std::string& signal);
    void setRunState(const std::string& robot, int address, const std::string& signal);
    void setUpdateFrequency(const std::string& signal);

    bool empty() const { return calls_.empty(); }
    const std::vector<Call>& calls() const { return calls_; }

    // Hands the calls to the controller on `client`, behind the requests
    // under way there, without waiting for the answer. False when none
    // could go (no connection, no login): then nothing went.
    bool handOver(tesk::velk_sdk::RpcClient& client);
    // Waits up to `timeout` for the answer to what was handed over on
    // `client`: true once it has come (each call then holds the
    // controller's code, NotConnected for one lost with the connection),
    // false while it has not (the controller may still carry it out).
    bool await(tesk::velk_sdk::RpcClient& client, std::chrono::milliseconds timeout);

private:
    using Request = std::function<int(tesk::common_interface::RegisterControl&)>;
    void push(Call call, Request request);

    std::vector<Call> calls_;
    std::vector<Request> requests_;
};

} // namespace weld_agent
