#pragma once

#include <memory>
#include <string>

namespace tesk {
namespace common_interface {

class RpcChannel;

// Operating modes of one robot.
class RobotManage
{
public:
    RobotManage(std::shared_ptr<RpcChannel> channel, std::string robot);

    // Hand-guiding: answers 0 or a negative ErrorCode (also for a failed
    // request); isFreedriveEnabled throws VelkException.
    int freedrive(bool enable);
    bool isFreedriveEnabled();

private:
    std::shared_ptr<RpcChannel> channel_;
    std::string robot_;
};

using RobotManagePtr = std::shared_ptr<RobotManage>;

} // namespace common_interface
} // namespace tesk
