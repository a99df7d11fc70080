#pragma once

#include <string>

namespace weld_common_datatype {
namespace weld_node_management {

// Identity of one program node. Parent nodes recognise a child's kind by
// finding displayName in the child's title.
struct WeldNodeInformation
{
    std::string displayName; // translated when the record is filled
    std::string typeId; // such as "WeldNode"
    std::string basicName; // the visible name is basicName + "_" + number
    std::string reserved; // kept empty
};

} // namespace weld_node_management
} // namespace weld_common_datatype
