#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

class QButtonGroup;
class QPixmap;
class TransitionProgramNodeContribution;
namespace Ui {
class TransitionProgramNodeView;
}

// The screen of a transition point: move kind, stop or blend, blend radius,
// speed and acceleration in the user's units, the name among the sibling
// transition points, teaching, moving the robot to the point, the robot
// picture, and adding a spot or a further transition point after this one.
// It keeps no values: every refresh reads the shown node, every edit is one
// call on it.
class TransitionProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    TransitionProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~TransitionProgramNodeView() override;

    void buildUi(long parentWidget,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;

    // Refreshes every widget from the shown node and rewrites its title.
    // Before buildUi, and without a shown node, nothing happens.
    void openView();
    // The robot picture, or the missing-robot picture for none.
    void updatePixmap(QPixmap* picture);
    TransitionProgramNodeContribution* contribution() const;

    void updateBlendType(const std::string& type);
    void updateMotionType(const std::string& type);
    void updateMotionMethod(const std::string& method);
    void updateBlendRadius(const double& radius);
    void updateSpeed(const std::string& motionMethod, const double& value);
    void updateAcceleration(const std::string& motionMethod, const double& value);
    void updateNodeReachable(const bool& reachable);
    void updateCmbWaypointsItem();
    void updateNodeTitle(const std::string& basicName);

public slots:
    void slotUpdateBlendType(const int& id);
    void slotUpdateMotionType(const int& id);
    void slotUpdateMotionMethod(const int& id);
    void on_pbn_add_spot_clicked();
    void on_pbn_add_new_node_clicked();
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_le_blend_radius_textChanged(const QString& text);
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);

private:
    void styleHandle();
    void keyboardHandle();
    void exclusiveComponentsHandle();
    int unitType() const;
    bool isBuilt() const { return m_built; }

    std::unique_ptr<Ui::TransitionProgramNodeView> m_ui;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    QButtonGroup* m_motionMethodGroup = nullptr;
    QButtonGroup* m_motionTypeGroup = nullptr;
    QButtonGroup* m_blendTypeGroup = nullptr;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    bool m_built = false;
};
