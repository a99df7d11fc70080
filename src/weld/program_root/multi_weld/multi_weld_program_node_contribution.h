#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "installation/process_rows/craft_param.h"
#include "program_common/node_contribution.h"
#include "program_common/numbered_node.h"

class MultiWeldProgramNodeView;
class QString;
class WeldInstallationNode;
class WeldParametersProgramNodeContribution;

// One more layer of its weld pattern's seam, made of several beads side by
// side: every bead follows the base seam shifted by the difference between
// the bead's taught start point and the seam's start, with its own arc start
// and arc end.
class MultiWeldProgramNodeContribution : public NodeContribution, public NumberedNode
{
public:
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;
    using NamedPose = std::pair<std::string, std::vector<double>>;
    using Path = std::vector<NamedPose>;

    MultiWeldProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<MultiWeldProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~MultiWeldProgramNodeContribution() override;

    std::string getTitle() override;
    // Beads that take their current from a row the installation no longer
    // holds, or from no row at all, would weld with values nobody chose;
    // beads without their start points would weld around the origin.
    std::string whyNotDefined() override;
    void generateScript(Writer writer) override;
    // The title follows the number: a pass has no title of the user's.
    void setNumber(short number) override;

    std::map<int, CraftParam> getinstallCraftParam();
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldStartTreeNode();

    // The bead start points, one six-value entry per bead. They are kept in
    // the node's data model, so a loaded program has its points.
    std::vector<std::vector<double>> getMultiWeldStartingPose();
    std::vector<std::vector<double>> getMultiWeldStartingJoints();
    void setMultiWeldStartingPose(const std::vector<std::vector<double>>& poses);
    void setMultiWeldStartingJoints(const std::vector<std::vector<double>>& joints);
    // A start-point edit; an index outside the beads changes nothing.
    void setNodePose(const short& index, const std::vector<double>& pose, const std::vector<double>& joints,
        const std::vector<double>& tcpOffset);

    void recordCurrentWeldTrajectory();
    Path getWeldTrajectory();
    void calculateMultiWeldTrajectory(
        const std::vector<std::vector<double>>& starts, const short& layers, const Path& base);
    std::vector<Path> getMultiWeldTrajectory();

    void setStartPositionIndex(const short& index);
    void setMultiWeldTransitionSpeed(const double& speed);
    void setEnableProcessParameters(const bool& enable);
    void setParameterID(const int& id);

    void multiWeldScript(Writer writer);
    void artsen350ArcOnScript(Writer writer, bool arcOn);
    void laserWeldArcOffScript(Writer writer, bool arcOn);

private:
    struct Context;
    struct BeadValues;
    bool findContext(Context& context);
    // Whether the beads' own process row is chosen but no longer held by the
    // installation.
    bool processRowMissing();
    // Arc (or laser) end of a bead, with the end values in force.
    void writeArcEnd(Writer writer, Context& context, const BeadValues& values, bool detectionThread);
    // The I/O form's process variables given the values in force, before
    // the first bead strikes.
    void writeProcessVariables(Writer writer, Context& context);
    std::string moveLine(Context& context, std::vector<double> pose, double speed, const QString& blend);
    // Whether the beads' arc lines are written at all (an installation, no
    // dry run).
    bool beadsStrike(Context& context);
    // What the beads strike with: their own chosen row, or, where the weld
    // start strikes, the values in force after it; none when neither.
    std::optional<BeadValues> beadValues(Context& context);
    // The last weld-parameters node the script writes between the weld
    // start and the pass; none when the weld start's values are in force.
    std::shared_ptr<WeldParametersProgramNodeContribution> parametersInForce();
    // Whether the bead's start point was taught and is stored as six finite
    // numbers.
    bool beadHasStartPose(short bead);
    // Why it is not; empty when it is.
    std::string beadStartProblem(short bead);
    // Which beads' start points are still to be taught.
    std::string untaughtBeads();
    // Why the beads cannot be welded: a bead's start point, no seam for the
    // beads to follow or, where the beads strike, no row in force; empty
    // when they can.
    std::string whyBeadsCannotBeWelded();
    // Whether the weld start holds a straight segment for a bead to weld
    // along: without one a bead would strike where it stands.
    bool seamToFollow();
    static std::vector<std::vector<double>> unflatten(const std::vector<double>& values, std::size_t count);
    static std::vector<double> flatten(const std::vector<std::vector<double>>& lists);

    std::shared_ptr<MultiWeldProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    Path m_weldTrajectory;
    std::vector<Path> m_multiWeldTrajectory;

public:
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    Attribute<bool> nodeIsDefine;
    Attribute<int> nodeIsDefineHelper;
    Attribute<short> nodeGussNumberName;
    Attribute<std::string> nodeName;
    Attribute<std::string> nodeBasicName;
    Attribute<bool> isSuppress;
    Attribute<short> numberOfLayers;
    Attribute<short> startPositionIndex;
    Attribute<double> transitionSpeed;
    Attribute<std::vector<bool>> allStartPositionEditStatus;
    Attribute<int> parameterID;
    Attribute<bool> enableProcessParameters;
    // The bead start points, six values per bead one after another.
    Attribute<std::vector<double>> multiWeldStartingPoses;
    Attribute<std::vector<double>> multiWeldStartingJointAngles;
};
