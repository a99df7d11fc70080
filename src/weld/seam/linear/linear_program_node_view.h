#pragma once

#include <memory>

#include "program_common/point_screen.h"

class LinearProgramNodeContribution;
class SeamSegmentPanel;
namespace Ui {
class LinearProgramNodeView;
}

// The screen of a linear seam segment: the point screen (the segment's
// name, teaching its end point and moving to it by MoveL, the robot
// picture) and what is the segment's own: the line diagram in place of the
// picture, the configuration type, stop or blend with a radius in
// millimetres, the weave problem, and "+ Linear" / "+ Circular" after it.
// It keeps no values: refills read the node with the widgets' signals
// blocked, every edit is one call on the node.
class LinearProgramNodeView : public PointScreen
{
    Q_OBJECT

public:
    explicit LinearProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~LinearProgramNodeView() override;

    // The shown node; null when none is shown (then nothing happens).
    LinearProgramNodeContribution* contribution() const;

    void openView() override;

    void updateConfigTypeSelect(const short& type);
    void updateDiagramIndex(const short& index);
    void updateBlendType(const short& type);
    void updateWeaveProblem();
    void updatePixmapHandle();

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

private slots:
    void slotUpdateConfigTypeWidget(const short& index);
    void slotUpdateDiagramIndex(const short& index);
    void slotUpdateBlendType(const short& index);
    void on_pbn_add_linear_clicked();
    void on_pbn_add_circular_clicked();
    void on_pbn_add_bind_point_clicked();
    void on_pbn_edit_point_clicked();
    void on_pbn_movel_to_point_clicked();
    void on_le_blend_radius_textChanged(const QString& text);

private:
    std::unique_ptr<Ui::LinearProgramNodeView> m_ui;
    std::unique_ptr<SeamSegmentPanel> m_panel;
};
