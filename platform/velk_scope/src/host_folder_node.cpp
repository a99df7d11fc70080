/*
 * A folder of the program tree that has a name but no contribution. While the recorder is
 * recording, setFolderName() leaves a FolderNameEdit behind, which carries both names and puts
 * either back on undo or redo.
 */
#include <velk_scope/host_folder_node.h>

namespace tesk::velk_scope {

namespace {

class FolderNameEdit : public UndoableEdit
{
public:
    FolderNameEdit(std::weak_ptr<HostFolderNode> folder, std::string before, std::string after)
        : m_folder(std::move(folder))
        , m_before(std::move(before))
        , m_after(std::move(after))
    { }
    void undo() override
    {
        if (auto folder = m_folder.lock())
            folder->restoreFolderName(m_before);
    }
    void redo() override
    {
        if (auto folder = m_folder.lock())
            folder->restoreFolderName(m_after);
    }

private:
    // Weak, so that the undo history does not keep a folder alive; once the folder is gone, undo
    // and redo do nothing.
    std::weak_ptr<HostFolderNode> m_folder;
    std::string m_before;
    std::string m_after;
};

} // namespace

HostFolderNode::HostFolderNode(std::shared_ptr<EditRecorder> recorder, std::string name)
    : m_recorder(std::move(recorder))
    , m_name(std::move(name))
{ }

std::shared_ptr<ProgramNodeContribution> HostFolderNode::getProgramNodeContribution() const
{
    return nullptr;
}

std::string HostFolderNode::getTypeName() const
{
    return kTypeName;
}

void HostFolderNode::setFolderName(const std::string& name)
{
    // Must come before the assignment below, while m_name is still the old name that undo needs.
    if (m_recorder && m_recorder->isRecording())
        m_recorder->record(std::make_unique<FolderNameEdit>(weak_from_this(), m_name, name));
    m_name = name;
}

std::string HostFolderNode::getFolderName() const
{
    return m_name;
}

} // namespace tesk::velk_scope
