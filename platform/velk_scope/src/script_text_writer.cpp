/*
 * Builds the script text line by line while walking the program tree. writeNode hands the writer
 * to a node's contribution, which appends its lines and may call writeChildren to descend, so the
 * recursion passes through the contributions. The stack m_current tells whose children are meant,
 * and m_lineCount keeps the line table in step with the text. Declarations for features and pose
 * variables are written by separate calls, which leave out names that are ambiguous or not
 * declarable.
 */
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <velk_scope/node_definedness.h>
#include <velk_scope/script_identifier.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/stored_variable.h>

namespace tesk::velk_scope {

namespace {

constexpr int kBlanksPerLevel = 2;

// Six significant digits: 0.1234567 is written as 0.123457.
std::string number(double value)
{
    return QString::number(value, 'g', 6).toStdString();
}

std::string textOf(const std::shared_ptr<Expression>& expression)
{
    return expression ? expression->toString() : std::string();
}

std::string poseLiteral(const std::vector<double>& pose)
{
    std::string text = "{";
    for (std::size_t i = 0; i < pose.size(); ++i) {
        if (i > 0)
            text += ",";
        // Fifteen digits keep a pose close to its stored value, yet 0.1 still prints as 0.1 and
        // not with its binary rounding tail.
        text += QString::number(pose[i], 'g', 15).toStdString();
    }
    return text + "}";
}

// An infinity or a NaN would print as a word, not as a number the script could read.
bool isSixFiniteNumbers(const std::vector<double>& pose)
{
    return pose.size() == 6 && std::all_of(pose.begin(), pose.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

void ScriptTextWriter::appendLine(const std::string& line)
{
    // Level 2 gives four blanks. They go before the first line only, even when the given text
    // holds line ends.
    const auto blanks = static_cast<std::size_t>(m_indent * kBlanksPerLevel);
    m_text.append(blanks, ' ').append(line).append(1, '\n');
    // A line given with line ends in it is as many lines to the controller.
    m_lineCount += 1 + static_cast<int>(std::count(line.begin(), line.end(), '\n'));
}

void ScriptTextWriter::increaseIndent()
{
    ++m_indent;
}

void ScriptTextWriter::decreaseIndent()
{
    // Stops at zero, because a negative level would become a huge count of blanks in appendLine.
    if (m_indent > 0)
        --m_indent;
}

void ScriptTextWriter::ifCondition(std::shared_ptr<Expression> expression)
{
    appendLine("if " + textOf(expression) + " then");
    increaseIndent();
}

void ScriptTextWriter::elseCondition()
{
    decreaseIndent();
    appendLine("else");
    increaseIndent();
}

void ScriptTextWriter::whileCondition(std::shared_ptr<Expression> expression)
{
    appendLine("while " + textOf(expression) + " do");
    increaseIndent();
}

void ScriptTextWriter::whileTrue()
{
    appendLine("while true do");
    increaseIndent();
}

void ScriptTextWriter::forCondition(int count, int step)
{
    // A Lua loop includes its limit: count 5 with step 2 runs for 1, 3 and 5.
    appendLine("for i = 1, " + std::to_string(count) + ", " + std::to_string(step) + " do");
    increaseIndent();
}

void ScriptTextWriter::end()
{
    decreaseIndent();
    appendLine("end");
}

void ScriptTextWriter::sleep(double seconds)
{
    appendLine("sleep(" + number(seconds) + ")");
}

void ScriptTextWriter::sync()
{
    appendLine("sync()");
}

void ScriptTextWriter::writeChildren()
{
    if (m_current.empty())
        return;
    // A copy, not a reference: writeNode pushes onto m_current, which may move its elements.
    const auto parent = m_current.back();
    for (const auto& child : parent->getChildrenNotSuppressed())
        writeNode(child);
}

// Names are all counted before a line is written, so when two features share an identifier neither
// is declared, rather than the later one overwriting the first.
void ScriptTextWriter::writeFeatureDeclarations(const FeatureModel& features)
{
    const auto base = features.getBaseFeature();
    const auto tool = features.getToolFeature();
    std::vector<std::pair<std::string, std::shared_ptr<Feature>>> userFeatures;
    std::map<std::string, int> uses;
    for (const auto& feature : features.getFeatures()) {
        if (!feature || feature == base || feature == tool)
            continue;
        const std::string name = ScriptIdentifier::fromName(feature->getDisplayName());
        userFeatures.emplace_back(name, feature);
        ++uses[name];
    }
    for (const auto& [name, feature] : userFeatures) {
        const std::vector<double> pose = feature->getPose();
        if (uses[name] > 1 || !ScriptIdentifier::isDeclarable(name) || !isSixFiniteNumbers(pose))
            continue;
        appendLine(name + " = " + poseLiteral(pose));
    }
}

void ScriptTextWriter::writeVariableDeclarations(const VariableModel& variables, const FeatureModel& features)
{
    std::map<std::string, int> uses;
    // Base and tool count here too, so a variable that shares an identifier with any feature is
    // left out.
    for (const auto& feature : features.getFeatures())
        if (feature)
            ++uses[ScriptIdentifier::fromName(feature->getDisplayName())];
    std::vector<std::pair<std::string, std::vector<double>>> poses;
    for (const auto& variable : variables.getAll()) {
        const auto stored = std::dynamic_pointer_cast<StoredVariable>(variable);
        if (!stored || stored->getType() != Variable::POSE)
            continue;
        const std::string name = ScriptIdentifier::fromName(stored->getDisplayName());
        // Counted before the value is looked at: a pose variable without a value still blocks
        // another with the same identifier.
        ++uses[name];
        if (stored->pose())
            poses.emplace_back(name, *stored->pose());
    }
    for (const auto& [name, pose] : poses) {
        if (uses[name] > 1 || !ScriptIdentifier::isDeclarable(name) || !isSixFiniteNumbers(pose))
            continue;
        appendLine(name + " = " + poseLiteral(pose));
    }
}

void ScriptTextWriter::writeInstallation(const std::shared_ptr<InstallationNodeContribution>& installation)
{
    if (installation)
        installation->generateScript(shared_from_this());
}

// A suppressed node is skipped with its whole subtree. Nodes without a contribution write just
// their children; otherwise the contribution decides whether and where the children appear.
void ScriptTextWriter::writeNode(const std::shared_ptr<TreeNode>& node)
{
    if (!node || node->isSuppressed())
        return;
    m_current.push_back(node);
    // The next line to be written is the first that can belong to this node.
    m_lineNodes.beginAt(m_lineCount + 1, node);
    // Also when a node throws: the script is then not run, but the writer
    // stays whole.
    struct Pop
    {
        ScriptTextWriter& writer;
        ~Pop()
        {
            // The pop comes first so that back() is the parent, which owns the lines written after
            // this child.
            writer.m_current.pop_back();
            writer.m_lineNodes.beginAt(
                writer.m_lineCount + 1, writer.m_current.empty() ? nullptr : writer.m_current.back());
        }
    } pop{*this};
    const auto programNode = node->getProgramNode();
    const auto contribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
    if (!contribution) {
        writeChildren();
        return;
    }
    // The result is dropped on purpose: the call makes m_definedness store its answer now, before
    // the node generates its script.
    if (m_definedness)
        m_definedness->isDefined(*contribution);
    contribution->generateScript(shared_from_this());
}

std::vector<std::string> ScriptTextWriter::lines() const
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < m_text.size();) {
        // A line end is always found, as appendLine closes each piece of text with one.
        const std::size_t end = m_text.find('\n', start);
        lines.push_back(m_text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string ScriptTextWriter::takeScript()
{
    // Leaves m_lineCount alone, so takeLineNodes may be called before or after this.
    return std::exchange(m_text, std::string());
}

ScriptLineNodes ScriptTextWriter::takeLineNodes()
{
    m_lineNodes.endAfter(m_lineCount);
    return std::exchange(m_lineNodes, ScriptLineNodes());
}

} // namespace tesk::velk_scope
