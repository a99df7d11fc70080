#pragma once

#include <QString>
#include <memory>
#include <string>

#include <velk_scope/data_model.h>

#include "foundation/attribute.h"
#include "foundation/weld_common_datatype.h"
#include "foundation/weld_node_information.h"

namespace weld_common_datatype::weld_node_management {
class WeldNodeManage;
}

// Who a node is: its identity record (kind, translated display name), its
// number among the nodes of its kind, its basic name and the title the
// program tree shows ("Approach_3"). The three live in the node's data model
// under the node type's own keys.
//
// A title the user gave the node is remembered as such and survives saving
// and loading; a title the plug-in built is rebuilt on every construction, so
// it follows the number and the user-interface language. Script variables are
// always built from basic name and number, never from the title.
class NodeIdentity
{
public:
    struct Keys
    {
        std::string title; // such as "approachName"
        std::string number; // such as "approachGussNumberName" (16-bit)
        std::string basicName; // such as "approachBasicName"
    };

    // Marks a title given by the user (one key name for every node type; each
    // node has a data model of its own).
    static constexpr const char* kNamedByUserKey = "nameGivenByUser";

    // Node numbers run from 0 up to this.
    static constexpr int kLargestNumber = 32767;

    // Takes an identity holder from the management factory and fills it with
    // the kind's record. Writes nothing. Throws std::invalid_argument, naming
    // the key, for a stored number outside 0 to kLargestNumber.
    NodeIdentity(std::shared_ptr<tesk::velk_scope::DataModel> model, Keys keys,
        weld_common_datatype::weld_node_management::WeldNodeType kind);

    // Construction step of every node, new or loaded: the basic name becomes
    // the kind's display name and the title basic name + "_" + number, unless
    // the user named the node.
    void refreshNames();

    // The kind's display name in the current language (the record is refilled,
    // as it is shared with whoever asked for it before).
    std::string displayName() const;
    std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage> manage() const { return m_manage; }

    // The title as the program tree and every message show it: a title
    // stored with control characters shows them escaped.
    std::string title() const;
    std::string basicName() const { return m_basicName; }
    short number() const { return m_number; }
    bool isNamedByUser() const { return m_namedByUser; }

    // A new number; the title follows unless the user named the node.
    void setNumber(short number);
    // The user's title. Callers record it as one undo step.
    void rename(const std::string& title);

    // Basic name made script-safe, "_" and the number: "Approach_0".
    QString scriptVariableBase() const;

    // basic name + "_" + number.
    std::string builtTitle() const;

private:
    std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage> m_manage;
    weld_common_datatype::weld_node_management::WeldNodeType m_kind;
    tesk::velk_scope::Attribute<std::string> m_title;
    tesk::velk_scope::Attribute<short> m_number;
    tesk::velk_scope::Attribute<std::string> m_basicName;
    tesk::velk_scope::Attribute<bool> m_namedByUser;
};
