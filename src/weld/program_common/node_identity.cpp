#include "program_common/node_identity.h"

#include <stdexcept>

#include "foundation/name_increase.h"
#include "foundation/shown_text.h"
#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "program_common/node_numbering.h"

using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {

// The defaults a node of the kind reads before its first construction wrote anything.
std::string defaultBasicName(
    const std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage>& manage, WeldNodeType kind)
{
    return manage->getWeldNodeInformationPtr(kind)->displayName;
}

} // namespace

NodeIdentity::NodeIdentity(std::shared_ptr<tesk::velk_scope::DataModel> model, Keys keys, WeldNodeType kind)
    : m_manage(WeldManagementFactory::getWeldManageInstance()->createWeldNodeManage())
    , m_kind(kind)
    // The title names the node in the script's messages (an arc that did
    // not strike) and in the run's refusals.
    , m_title(keys.title, defaultBasicName(m_manage, kind) + "_0", model)
    , m_number(keys.number, 0, model, tesk::velk_scope::KeyRule::nodeNumber())
    , m_basicName(keys.basicName, defaultBasicName(m_manage, kind), model)
    , m_namedByUser(kNamedByUserKey, false, model)
{
    // The number goes into script variable names ("SpotPoint_3_p"): a
    // negative one, or one the 16-bit key cannot hold, would break the
    // script, so a stored node carrying it is refused (as the number it
    // is read as, "40000" and 40000.0 alike).
    const int stored = tesk::velk_scope::readSetting(*model, keys.number, 0);
    if (stored < 0 || stored > kLargestNumber)
        throw std::invalid_argument("key '" + keys.number + "' holds the node number " + std::to_string(stored)
            + ", outside 0 to " + std::to_string(kLargestNumber));
}

void NodeIdentity::refreshNames()
{
    m_basicName = displayName();
    if (!isNamedByUser())
        m_title = builtTitle();
}

std::string NodeIdentity::title() const
{
    return ShownText::of(m_title);
}

std::string NodeIdentity::displayName() const
{
    return m_manage->getWeldNodeInformationPtr(m_kind)->displayName;
}

void NodeIdentity::setNumber(short number)
{
    m_number = number;
    if (!isNamedByUser())
        m_title = builtTitle();
}

void NodeIdentity::rename(const std::string& title)
{
    m_title = title;
    m_namedByUser = true;
}

QString NodeIdentity::scriptVariableBase() const
{
    return tesk::velk_scope::NameIncrease::chineseToUnicode(basicName().c_str()) + QLatin1Char('_')
        + QString::number(number(), 10);
}

std::string NodeIdentity::builtTitle() const
{
    return NodeNumbering::numberedTitle(basicName(), number());
}
