#pragma once

#include <string>
#include <vector>

namespace tesk::velk_scope {

// How the host may insert nodes of a type. Filled by
// ProgramNodeService::configureContribution(); read by the host.
class ProgramContributionConfiguration
{
public:
    virtual ~ProgramContributionConfiguration() = default;

    // Whether the user may insert the type from the host's insert command (default true).
    virtual void setUserInsertable(bool insertable) { m_userInsertable = insertable; }
    // Whether the user may insert any child below nodes of the type (default false).
    virtual void setChildrenAllowed(bool allowed) { m_childrenAllowed = allowed; }
    // Allows children and limits them to the node types of these ids ("WeldParamNode", "FolderNode", ...).
    virtual void setChildrenAllowedOnly(const std::vector<std::string>& typeIds)
    {
        m_childrenAllowed = true;
        m_allowedChildren = typeIds;
        m_childrenRestricted = true;
    }

    bool isUserInsertable() const { return m_userInsertable; }
    bool isChildrenAllowed() const { return m_childrenAllowed; }
    // True once setChildrenAllowedOnly() has been called.
    bool isChildrenRestricted() const { return m_childrenRestricted; }
    const std::vector<std::string>& getChildrenAllowedOnly() const { return m_allowedChildren; }

private:
    bool m_userInsertable = true;
    bool m_childrenAllowed = false;
    bool m_childrenRestricted = false;
    std::vector<std::string> m_allowedChildren;
};

} // namespace tesk::velk_scope
