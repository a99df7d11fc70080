#pragma once

#include <memory>
#include <mutex>

#include "foundation/weld_common_datatype.h"

namespace weld_common_datatype {
namespace weld_node_management {
class WeldNodeManage;
}
} // namespace weld_common_datatype
class WeldMathFactory;

// The plug-in's one factory of node bookkeeping objects. It lives from the
// first getWeldManageInstance() until the plug-in library is unloaded.
class WeldManagementFactory
{
public:
    ~WeldManagementFactory();
    WeldManagementFactory(const WeldManagementFactory&) = delete;
    WeldManagementFactory& operator=(const WeldManagementFactory&) = delete;

    // Safe from any thread; exactly one instance is ever made.
    static std::shared_ptr<WeldManagementFactory> getWeldManageInstance();

    // A new holder with a new empty identity record on every call.
    std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage> createWeldNodeManage();

    // A new weave-calculator factory on every call.
    std::shared_ptr<WeldMathFactory> getWeldMathFactory();

    // Welders are modelled by the installation node; kept for callers that
    // announce the welding type.
    void createWelder(weld_common_datatype::welder::WelderType type);

private:
    WeldManagementFactory();

    static std::shared_ptr<WeldManagementFactory> m_instance_;
    static std::mutex m_mutex_;
};
