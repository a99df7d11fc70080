#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velk_sdk/math.h"
#include "velk_sdk/register_control.h"
#include "velk_sdk/robot_interface.h"
#include "velk_sdk/runtime_machine.h"
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

// What a controller offers once a client is logged in.
class VelkApi
{
public:
    virtual ~VelkApi() = default;

    // Pose maths; works without a connection.
    virtual MathPtr getMath() = 0;

    virtual std::vector<std::string> getRobotNames() = 0;
    // The robot of that name; throws VelkException(UnknownName) when the
    // controller has none.
    virtual RobotInterfacePtr getRobotInterface(const std::string& name) = 0;
    virtual RuntimeMachinePtr getRuntimeMachine() = 0;
    virtual RegisterControlPtr getRegisterControl() = 0;
};

} // namespace common_interface
} // namespace tesk
