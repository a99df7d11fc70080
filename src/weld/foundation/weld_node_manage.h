#pragma once

#include <memory>

#include "foundation/weld_common_datatype.h"
#include "foundation/weld_node_information.h"

namespace weld_common_datatype {
namespace weld_node_management {

// Holds the identity record of one node. The record is made with the holder
// and never replaced, so every pointer handed out sees later fills.
class WeldNodeManage
{
public:
    WeldNodeManage();

    // Fills the record with the identity of the given kind (display name
    // translated now) and returns the held record itself.
    std::shared_ptr<WeldNodeInformation> getWeldNodeInformationPtr(WeldNodeType type);

    // The held record as it stands, for nodes that write their identity
    // themselves.
    std::shared_ptr<WeldNodeInformation> getWeldNodeInformation() const;

private:
    const std::shared_ptr<WeldNodeInformation> m_weldNodeInformation;
};

} // namespace weld_node_management
} // namespace weld_common_datatype
