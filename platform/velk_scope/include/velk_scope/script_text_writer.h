#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/feature_model.h>
#include <velk_scope/installation_node_contribution.h>
#include <velk_scope/script_line_nodes.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/variable_model.h>

namespace tesk::velk_scope {

class NodeDefinedness;

// The reference host's script writer: collects the lines of one program run.
// The host writes the installation node, then the tree from its root; each
// node writes its lines and, through writeChildren(), its children. Create it
// with std::make_shared.
class ScriptTextWriter : public ScriptWriter, public std::enable_shared_from_this<ScriptTextWriter>
{
public:
    using ScriptWriter::ifCondition;
    using ScriptWriter::whileCondition;

    void appendLine(const std::string& line) override;
    void increaseIndent() override;
    void decreaseIndent() override;
    void ifCondition(std::shared_ptr<Expression> expression) override;
    void elseCondition() override;
    void whileCondition(std::shared_ptr<Expression> expression) override;
    void whileTrue() override;
    void forCondition(int count, int step) override;
    void end() override;
    void sleep(double seconds) override;
    void sync() override;
    void writeChildren() override;

    // One line "<name> = {x,y,z,rx,ry,rz}" (15 significant digits) for each
    // of the user's features, Base and Tool left out, so that nodes can write
    // poses relative to a feature by its script name (ScriptIdentifier). A
    // feature whose script name cannot stand alone in the script, is shared
    // with another feature ("Plane 1" and "Planeu201"), or whose pose is not
    // six finite numbers is not declared:
    // a program using it stops on the undeclared name instead of moving in
    // a wrong frame, and the others still run.
    void writeFeatureDeclarations(const FeatureModel& features);
    // One line "<name> = {x,y,z,rx,ry,rz}" for each pose variable the host
    // holds a value for (StoredVariable), after the features, so that a
    // node may name it where it names a feature. Left undeclared by the
    // same rules as a feature, and also where a feature has its script name
    // (the feature is the one meant by that name) or it holds no value: a
    // program using it then stops on the undeclared name.
    void writeVariableDeclarations(const VariableModel& variables, const FeatureModel& features);
    void writeInstallation(const std::shared_ptr<InstallationNodeContribution>& installation);
    // A suppressed node writes nothing; a node without a contribution (a
    // folder, the root) writes its children.
    void writeNode(const std::shared_ptr<TreeNode>& node);
    // From now on every node is asked whether it is defined right before it
    // writes its lines, its answer kept in `answers` (which must outlive the
    // writing): the nodes then answer while their parents' lines are being
    // written, from what a parent works out once for all its children.
    void askDefinedness(NodeDefinedness& answers) { m_definedness = &answers; }

    // Room for a text of `bytes` before it grows.
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }

    // The lines written so far, without their line ends.
    std::vector<std::string> lines() const;
    // The lines joined, each ended by "\n"; takeScript() hands the text over
    // and leaves the writer empty.
    const std::string& script() const { return m_text; }
    std::string takeScript();
    int indentLevel() const { return m_indent; }
    // Which node wrote each line written so far (the lines' count is kept
    // when takeScript() hands the text over); hands them over.
    ScriptLineNodes takeLineNodes();

private:
    // One text that grows as the lines come: a woven program of some
    // hundred thousand lines is neither one allocation a line nor joined
    // into a fresh text at the end.
    std::string m_text;
    int m_lineCount = 0;
    int m_indent = 0;
    // The nodes whose generateScript() is under way, the innermost last:
    // the one that writes the coming lines.
    std::vector<std::shared_ptr<TreeNode>> m_current;
    ScriptLineNodes m_lineNodes;
    NodeDefinedness* m_definedness = nullptr;
};

} // namespace tesk::velk_scope
