#pragma once

#include <velk_scope/contribution_provider.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include <QWidget>

#include <memory>

class QButtonGroup;
class QPixmap;
class BindProgramNodeContribution;
class MoveFieldKeyboards;
class MoveFieldUnits;
class SeamThumbnail;
namespace Ui {
class BindProgramNodeView;
}

// The screen of a bind point: its name, teaching and moving to the point,
// the robot picture, MoveJ or MoveL with its speed, acceleration and stop or
// blend radius in the host's units, and "+ Bind" after it.
class BindProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    BindProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
    ~BindProgramNodeView() override;

    void buildUi(long parent,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;
    void openView();
    BindProgramNodeContribution* contribution() const;

    void updatePixmap();
    void updatePixmap(const QPixmap* picture);
    void updateUiSelect();
    void updateMoveData();
    void updateMoveDataUnit();
    void updateMovetoEnabled();
    void updateRdoStopSelect();
    void updateRdoBlendSelect();
    void updateRdoSpeedSelect();
    void updateCmbWaypointsItem();

private slots:
    void on_pbn_moveJ_clicked();
    void on_pbn_moveL_clicked();
    void on_rdo_stop_clicked();
    void on_rdo_blend_clicked();
    void on_rdo_own_clicked();
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);
    void on_le_blend_radius_textChanged(const QString& text);
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_pbn_newbind_point_clicked();

private:
    void keyboardHandle();
    void areaOfSetButtonGroup();
    void styleHandle();
    void chooseMoveType(tesk::velk_scope::MoveNode::ConfigType type);
    bool isLinear() const;
    MoveFieldUnits units() const;

    Ui::BindProgramNodeView* m_ui;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    SeamThumbnail* m_thumbnail = nullptr;
    QButtonGroup* m_moveTypeGroup = nullptr;
    QButtonGroup* m_stopBlendGroup = nullptr;
    QButtonGroup* m_speedGroup = nullptr;
};
