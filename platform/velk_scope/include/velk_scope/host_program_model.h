#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <velk_scope/edit_recorder.h>
#include <velk_scope/host_folder_node.h>
#include <velk_scope/host_program_node.h>
#include <velk_scope/host_tree_node.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node_factory.h>
#include <velk_scope/program_node_service.h>

namespace tesk::velk_scope {

// The reference host's program: the tree and the factory that makes its
// nodes through the registered services. It owns every node made for the
// program (placed, detached or only kept in the undo history) until release().
class HostProgramModel : public ProgramModel,
                         public ProgramNodeFactory,
                         public std::enable_shared_from_this<HostProgramModel>
{
public:
    struct Services
    {
        // The service registered under a type name; empty when none.
        std::function<std::shared_ptr<ProgramNodeService>(const std::string& typeName)> find;
        // The view to bind a new contribution to (one per node type); may answer empty.
        std::function<std::shared_ptr<ProgramNodeView>(const std::string& typeName)> view;
        // Handed to every contribution; kept weakly, the host owns it.
        std::weak_ptr<ProgramApiProvider> api;
        // Resolves TCP and feature handles of loaded data models.
        MemoryDataModel::HandleResolvers resolvers;
    };

    HostProgramModel(
        Services services, std::shared_ptr<EditRecorder> recorder, const std::string& programName = "Program");
    ~HostProgramModel() override;

    // ProgramModel
    std::shared_ptr<TreeNode> getTreeNode(ProgramNodeContribution* contribution) override;
    std::shared_ptr<TreeNode> getRootTreeNode() override;
    std::shared_ptr<ProgramNodeFactory> getProgramNodeFactory() override;

    // ProgramNodeFactory
    std::shared_ptr<ProgramNode> createUserProgramNode(const std::string& typeName) override;
    std::shared_ptr<FolderNode> createFolderNode() override;

    // {"name": ..., "children": [node...]}, node = {"type", "suppressed", "data" or "name", "children"}.
    nlohmann::json toJson() const;
    // Rebuilds the tree below the root from `json`; nodes are made as loaded
    // (creation type 1). Throws std::invalid_argument for a malformed tree or
    // an unknown node type. Meant for an empty program.
    void loadJson(const nlohmann::json& json);

    // Drops every node and contribution; the model is empty afterwards.
    void release();

    // Called after every change of the tree's shape, but for the nodes
    // loadJson attaches (its caller tells of the program loaded, once);
    // revision() counts them all.
    void setTreeChangedCallback(std::function<void()> callback) { m_changed->callback = std::move(callback); }
    std::uint64_t revision() const { return m_changed->revision; }

private:
    std::shared_ptr<HostProgramNode> makeNode(const std::string& typeName,
        ProgramCreationContext::NodeCreationType type, std::shared_ptr<MemoryDataModel> dataModel);
    std::shared_ptr<HostTreeNode> adopt(const std::shared_ptr<ProgramNode>& node);
    // "the WeldStart node that is child 2 of 'Weld_pattern_0'", for a node
    // of `typeName` about to be loaded there.
    std::string describeNode(
        const std::shared_ptr<HostTreeNode>& parent, const std::string& typeName, std::size_t position) const;
    void loadChildren(const std::shared_ptr<HostTreeNode>& parent, const nlohmann::json& children);
    nlohmann::json nodeToJson(const HostTreeNode& tree) const;

    Services m_services;
    std::shared_ptr<EditRecorder> m_recorder;
    std::shared_ptr<TreeChangeSignal> m_changed = std::make_shared<TreeChangeSignal>();
    std::shared_ptr<HostTreeNode> m_root;
    std::shared_ptr<HostFolderNode> m_rootFolder;
    std::vector<std::shared_ptr<HostTreeNode>> m_nodes;
    std::unordered_map<ProgramNodeContribution*, std::weak_ptr<HostTreeNode>> m_byContribution;
    // Nodes whose contribution is being constructed, innermost last; a
    // contribution that asks for its tree node from its constructor gets the last one.
    struct Construction
    {
        std::shared_ptr<HostTreeNode> tree;
        ProgramNodeContribution* bound = nullptr;
    };
    std::vector<Construction> m_constructing;
};

} // namespace tesk::velk_scope
