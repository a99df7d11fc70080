#pragma once

#include <string>

#include <velk_scope/program_node.h>

namespace tesk::velk_scope {

// The host's folder: groups children; writes no script of its own.
class FolderNode : public ProgramNode
{
public:
    virtual void setFolderName(const std::string& name) = 0;
    virtual std::string getFolderName() const = 0;
};

} // namespace tesk::velk_scope
