#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/waypoint_node.h>

#include "program_common/point_screen.h"

// The point screen of a node that moves like a host waypoint (transition
// and spot points): its stop/blend and speed radios sit in button groups
// with the ids the host's waypoint uses (stop 0, blend 2, speed 2), and its
// form connects the move fields, teaching and move-to by these slot names.
class WaypointScreen : public PointScreen
{
    Q_OBJECT

public slots:
    void slotUpdateBlendType(const int& id);
    void slotUpdateMotionType(const int& id);
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_le_blend_radius_textChanged(const QString& text);
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);

protected:
    WaypointScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);

    // The fields such a node declares the same way, through the settings
    // and edits its contribution has under the waypoint's names (blendType,
    // motionType, blendRadius, nodeJoints, nodePose, nodeReachable,
    // setNodePose, setNodeName, ...). The screen adds speed, acceleration,
    // the speed choice and its sibling titles.
    template <typename Node>
    static PointScreenFields waypointFields(std::function<Node*()> node)
    {
        using tesk::velk_scope::WaypointNode;
        PointScreenFields f;
        f.nodeShown = [node] { return node() != nullptr; };
        f.numbers.add({"le_blend_radius", "lbl_blend_radius", ScreenFieldTable::Kind::BlendRadius, 0, 0,
            [node] { return double(node()->blendRadius); }, [node](double value) { node()->setBlendRadius(value); }});
        f.ownSpeed = [node] { return std::string(node()->motionType) != "TIME_MOTION"; };
        f.blends = [node] { return std::string(node()->blendType) != "NO_BLEND"; };
        f.chooseBlend = [node](bool blend) {
            node()->setRadioButtonBlendType(blend ? WaypointNode::WAYPOINT_BLEND : WaypointNode::NO_BLEND);
        };
        f.taughtPoint = [node] {
            return PointScreenFields::TaughtPoint{node()->pointTaught(), node()->nodeJoints, node()->nodePose};
        };
        f.teach = [node](const std::vector<double>& pose, const std::vector<double>& joints,
                      const std::vector<double>& tcpOffset) { node()->setNodePose(pose, joints, tcpOffset); };
        f.canMoveTo = [node](bool) { return bool(node()->nodeReachable); };
        f.runningJoints = [node] { return node()->getRunningJointAngle(); };
        f.runningPose = [node] { return node()->getRunningPose(); };
        f.rename = [node](const std::string& name) { node()->setNodeName(name); };
        f.renameButton = QStringLiteral("pbn_rename");
        f.speedChoice = QStringLiteral("rdo_speed");
        return f;
    }
};
