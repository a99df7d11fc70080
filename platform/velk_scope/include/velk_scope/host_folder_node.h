#pragma once

#include <memory>
#include <string>

#include <velk_scope/edit_recorder.h>
#include <velk_scope/folder_node.h>
#include <velk_scope/tree_node_owner.h>

namespace tesk::velk_scope {

// The reference host's folder. A rename inside a recorded change is undoable.
class HostFolderNode : public FolderNode, public TreeNodeOwner, public std::enable_shared_from_this<HostFolderNode>
{
public:
    static constexpr const char* kTypeName = "FolderNode";

    explicit HostFolderNode(std::shared_ptr<EditRecorder> recorder, std::string name = {});

    std::shared_ptr<ProgramNodeContribution> getProgramNodeContribution() const override;
    std::string getTypeName() const override;
    void setFolderName(const std::string& name) override;
    std::string getFolderName() const override;

    // Renames without recording: used to replay history.
    void restoreFolderName(const std::string& name) { m_name = name; }

private:
    std::shared_ptr<EditRecorder> m_recorder;
    std::string m_name;
};

} // namespace tesk::velk_scope
