#pragma once

#include <memory>

#include <velk_scope/move_node.h>

#include "program_common/point_screen.h"

class BindProgramNodeContribution;
namespace Ui {
class BindProgramNodeView;
}

// The screen of a bind point: the point screen (its name, teaching and
// moving to the point, the robot picture, MoveJ or MoveL with its speed,
// acceleration and stop or blend radius in the host's units) and "+ Bind"
// after it. The form's named slots hand their signals to the point screen.
class BindProgramNodeView : public PointScreen
{
    Q_OBJECT

public:
    explicit BindProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~BindProgramNodeView() override;

    // The shown node; null when none is shown (then nothing happens).
    BindProgramNodeContribution* contribution() const;

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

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
    bool isLinear() const;
    // The move type whose values the screen shows and edits.
    tesk::velk_scope::MoveNode::ConfigType shownMoveType() const;
    // Edits wait until the node has a move type.
    bool hasMoveType() const;

    std::unique_ptr<Ui::BindProgramNodeView> m_ui;
};
