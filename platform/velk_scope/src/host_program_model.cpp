/*
 * Builds, saves, loads and takes down the program tree. New and loaded user nodes both go through
 * makeNode(), which has the service of the node's type make the contribution; folders need no
 * service. adopt() gives either kind its tree node. Created nodes come back unplaced, while
 * loading attaches each one as it is read. m_byContribution leads from a contribution to its tree
 * node, and m_constructing stands in while a contribution's constructor still runs. Tree nodes are
 * given a plain pointer to the model, so the destructor calls release().
 */
#include <functional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>
#include <velk_scope/fixed_creation_context.h>
#include <velk_scope/host_program_model.h>

#include "file_text.h"

namespace tesk::velk_scope {

using json = nlohmann::json;

HostProgramModel::HostProgramModel(
    Services services, std::shared_ptr<EditRecorder> recorder, const std::string& programName)
    : m_services(std::move(services))
    , m_recorder(std::move(recorder))
{
    // The root is built by hand instead of through adopt(), so it is not in m_nodes, and release()
    // has to clear its children separately.
    m_rootFolder = std::make_shared<HostFolderNode>(m_recorder, programName);
    m_root = std::make_shared<HostTreeNode>(this, m_rootFolder, m_recorder, true, m_changed);
    m_rootFolder->setOwnTreeNode(m_root);
}

HostProgramModel::~HostProgramModel()
{
    release();
}

std::shared_ptr<TreeNode> HostProgramModel::getTreeNode(ProgramNodeContribution* contribution)
{
    if (!contribution)
        return nullptr;
    if (const auto it = m_byContribution.find(contribution); it != m_byContribution.end())
        return it->second.lock();
    // Asked from inside a constructor: the contribution is not known yet, but
    // it is the one being constructed.
    if (!m_constructing.empty() && !m_constructing.back().bound) {
        // Constructions can nest when a constructor creates further nodes, so the innermost one
        // counts. Only the first unknown contribution to ask is bound to it; a second one gets
        // null.
        Construction& current = m_constructing.back();
        current.bound = contribution;
        m_byContribution[contribution] = current.tree;
        return current.tree;
    }
    return nullptr;
}

std::shared_ptr<TreeNode> HostProgramModel::getRootTreeNode()
{
    return m_root;
}

std::shared_ptr<ProgramNodeFactory> HostProgramModel::getProgramNodeFactory()
{
    // The model is its own factory. This needs a model owned by a shared_ptr, and whoever keeps
    // the factory keeps the model alive.
    return shared_from_this();
}

std::shared_ptr<HostTreeNode> HostProgramModel::adopt(const std::shared_ptr<ProgramNode>& node)
{
    auto tree = std::make_shared<HostTreeNode>(this, node, m_recorder, false, m_changed);
    if (auto* owner = dynamic_cast<TreeNodeOwner*>(node.get()))
        owner->setOwnTreeNode(tree);
    // The node knows its tree node only weakly and m_byContribution holds it weakly too; this list
    // keeps the tree node of an unplaced or removed node alive until release().
    m_nodes.push_back(tree);
    return tree;
}

// The tree node is made and pushed on m_constructing before the service is called, because the
// contribution's constructor may already ask getTreeNode() for its place and add children there.
// Throws std::invalid_argument for a type without a service.
std::shared_ptr<HostProgramNode> HostProgramModel::makeNode(const std::string& typeName,
    ProgramCreationContext::NodeCreationType type, std::shared_ptr<MemoryDataModel> dataModel)
{
    auto service = m_services.find ? m_services.find(typeName) : nullptr;
    if (!service)
        throw std::invalid_argument("unknown program node type '" + FileText::shown(typeName) + "'");

    auto node = std::make_shared<HostProgramNode>(typeName, std::move(dataModel));
    auto tree = adopt(node);
    auto view = m_services.view ? m_services.view(typeName) : nullptr;
    auto context = std::make_shared<FixedProgramCreationContext>(type);

    m_constructing.push_back({tree, nullptr});
    std::shared_ptr<ProgramNodeContribution> contribution;
    try {
        contribution = service->createNode(m_services.api.lock(), view, node->dataModel(), context);
    } catch (...) {
        // The constructor may have bound its address before it threw. That object is gone, and a
        // later contribution could get the same address and find the wrong tree node.
        if (m_constructing.back().bound)
            m_byContribution.erase(m_constructing.back().bound);
        m_constructing.pop_back();
        throw;
    }
    const Construction done = m_constructing.back();
    m_constructing.pop_back();

    if (!contribution) {
        if (done.bound)
            m_byContribution.erase(done.bound);
        throw std::runtime_error("the service of '" + FileText::shown(typeName) + "' made no node");
    }
    // The service may return another object than the one that asked from its constructor; only the
    // returned one stays in the map.
    if (done.bound && done.bound != contribution.get())
        m_byContribution.erase(done.bound);
    m_byContribution[contribution.get()] = tree;
    node->setContribution(std::move(contribution));
    return node;
}

std::shared_ptr<ProgramNode> HostProgramModel::createUserProgramNode(const std::string& typeName)
{
    return makeNode(typeName, ProgramCreationContext::NEW, std::make_shared<MemoryDataModel>(m_recorder));
}

std::shared_ptr<FolderNode> HostProgramModel::createFolderNode()
{
    auto folder = std::make_shared<HostFolderNode>(m_recorder);
    adopt(folder);
    return folder;
}

json HostProgramModel::nodeToJson(const HostTreeNode& tree) const
{
    json out;
    const auto node = tree.getProgramNode();
    out["type"] = node->getTypeName();
    out["suppressed"] = tree.isSuppressed();
    // Folders carry "name" and user nodes carry "data"; loadChildren() tells them apart by "type"
    // and reads the matching key.
    if (const auto* folder = dynamic_cast<const HostFolderNode*>(node.get()))
        out["name"] = folder->getFolderName();
    else if (const auto* userNode = dynamic_cast<const HostProgramNode*>(node.get()))
        out["data"] = userNode->dataModel()->toJson();
    json children = json::array();
    for (const auto& child : tree.hostChildren())
        children.push_back(nodeToJson(*child));
    out["children"] = std::move(children);
    return out;
}

json HostProgramModel::toJson() const
{
    json out;
    // The root is written without "type" or "suppressed", as loadJson() expects neither at the top
    // level.
    out["name"] = m_rootFolder->getFolderName();
    json children = json::array();
    for (const auto& child : m_root->hostChildren())
        children.push_back(nodeToJson(*child));
    out["children"] = std::move(children);
    return out;
}

std::string HostProgramModel::describeNode(
    const std::shared_ptr<HostTreeNode>& parent, const std::string& typeName, std::size_t position) const
{
    // The node itself is not made yet, and its title is whatever its type
    // keeps it under: it is named by its type and its place in the tree.
    const auto service = m_services.find ? m_services.find(typeName) : nullptr;
    std::string where = "the program";
    if (parent != m_root) {
        const auto node = parent->getProgramNode();
        std::string title;
        if (const auto* folder = dynamic_cast<const HostFolderNode*>(node.get()))
            title = FileText::shown(folder->getFolderName());
        else if (const auto contribution = node->getProgramNodeContribution())
            title = contribution->getTitle();
        where = "'" + title + "'";
    }
    // With two children already under a folder named Main, a refused third one reads "the ... node
    // that is child 3 of 'Main'".
    return "the " + (service ? service->getTitle() : FileText::shown(typeName)) + " node that is child " + std::to_string(position)
        + " of " + where;
}

void HostProgramModel::loadChildren(const std::shared_ptr<HostTreeNode>& parent, const json& children)
{
    if (!children.is_array())
        throw std::invalid_argument("\"children\" must be a list of nodes");
    for (const json& entry : children) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            throw std::invalid_argument("every node needs a \"type\" text");
        const std::string type = entry["type"].get<std::string>();
        std::shared_ptr<ProgramNode> node;
        if (type == HostFolderNode::kTypeName) {
            auto folder = createFolderNode();
            if (entry.contains("name")) {
                if (!entry["name"].is_string())
                    throw std::invalid_argument("a folder's \"name\" must be a text");
                // setFolderName() would add an undo step if a recording were open.
                std::static_pointer_cast<HostFolderNode>(folder)->restoreFolderName(entry["name"].get<std::string>());
            }
            node = folder;
        } else {
            // What refuses the node names it, not only the key.
            try {
                auto dataModel = std::make_shared<MemoryDataModel>(m_recorder);
                if (entry.contains("data"))
                    dataModel->loadJson(entry["data"], m_services.resolvers);
                // LOADED tells the contribution that its saved children follow. Children it adds
                // in its constructor all the same would stand beside them, as the saved ones are
                // appended after.
                node = makeNode(type, ProgramCreationContext::LOADED, dataModel);
            } catch (const std::invalid_argument& refused) {
                // Nested children are loaded outside this try, so a refusal deep in the tree is
                // named once, by its direct parent, and not again at each level above.
                throw std::invalid_argument(
                    describeNode(parent, type, parent->hostChildren().size() + 1) + ": " + refused.what());
            }
        }
        auto tree = dynamic_cast<TreeNodeOwner&>(*node).ownTreeNode();
        parent->attachAt(parent->hostChildren().size(), tree);
        if (entry.contains("suppressed")) {
            if (!entry["suppressed"].is_boolean())
                throw std::invalid_argument("\"suppressed\" must be true or false");
            tree->restoreSuppressed(entry["suppressed"].get<bool>());
        }
        if (entry.contains("children"))
            loadChildren(tree, entry["children"]);
    }
}

// Adds to what the tree already holds and does not clear it first. When it throws, nodes attached
// up to then stay in the tree.
void HostProgramModel::loadJson(const json& in)
{
    if (!in.is_object())
        throw std::invalid_argument("a program must be a JSON object");
    // A program read whole is one change for whoever follows the tree, told
    // by its loader once it is in: told for every node attached, a view
    // that shows the whole tree again each time would take time growing
    // with the square of the program's size (minutes for thousands of
    // seams).
    struct Quiet
    {
        explicit Quiet(TreeChangeSignal& signal)
            : signal(signal)
            , callback(std::exchange(signal.callback, nullptr))
        { }
        // Runs when loading throws as well, so the follower is connected again after a refused
        // program. It puts the callback back without calling it.
        ~Quiet() { signal.callback = std::move(callback); }
        TreeChangeSignal& signal;
        std::function<void()> callback;
    } quiet(*m_changed);
    if (in.contains("name")) {
        if (!in["name"].is_string())
            throw std::invalid_argument("the program's \"name\" must be a text");
        m_rootFolder->restoreFolderName(in["name"].get<std::string>());
    }
    if (in.contains("children"))
        loadChildren(m_root, in["children"]);
}

void HostProgramModel::release()
{
    // Closing the program is no change the tree view must follow.
    m_changed->callback = nullptr;
    // Contributions go first, while the tree they may look at on their way out is whole.
    for (const auto& tree : m_nodes) {
        // Folders have no contribution to let go of, so only user nodes take part in this first
        // pass.
        if (auto node = std::dynamic_pointer_cast<HostProgramNode>(tree->getProgramNode()))
            node->release();
    }
    for (const auto& tree : m_nodes)
        tree->release();
    m_nodes.clear();
    m_byContribution.clear();
    if (m_root) {
        // A copy of the list, so that detaching children does not disturb the loop over them.
        const auto children = m_root->hostChildren();
        for (const auto& child : children)
            m_root->detach(child);
    }
}

} // namespace tesk::velk_scope
