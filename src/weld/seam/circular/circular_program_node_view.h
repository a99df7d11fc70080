#pragma once

#include <memory>

#include "program_common/point_screen.h"

class CircularProgramNodeContribution;
class SeamSegmentPanel;
namespace Ui {
class CircularProgramNodeView;
}

// The screen of a circular seam segment: the point screen (the segment's
// name, teaching the chosen point and moving to it by MoveL) for the via or
// the end point, whichever is picked, and what is the segment's own: the
// pick itself, the diagram of the taught points or the robot picture, fixed
// or unconstrained circle motion, arc or full circle, stop or blend with a
// radius in millimetres, and "+ Linear" / "+ Circular".
class CircularProgramNodeView : public PointScreen
{
    Q_OBJECT

public:
    explicit CircularProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~CircularProgramNodeView() override;

    // The shown node; null when none is shown (then nothing happens).
    CircularProgramNodeContribution* contribution() const;

    void openView() override;

    void updateConfigTypeSelect(const short& type);
    void updateCircleMotionType(const short& type);
    void updateFullCircleType(const bool& full);
    void updateCircleBlendType(const short& type);
    void updateCurrentPositionIndex(const short& index);
    void updateDiagramIndex(const short& index);
    void updatePixmapHandle();

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

private slots:
    void slotUpdateConfigTypeWidget(const short& index);
    void slotUpdateDiagramIndex(const short& index);
    void slotUpdateCircleMotionType(const short& index);
    void slotUpdateCircleBlendType(const short& index);
    void on_cmb_edit_point_select_currentIndexChanged(int index);
    void on_pbn_edit_point_clicked();
    void on_pbn_movel_to_point_clicked();
    void on_chk_full_circle_clicked(bool checked);
    void on_le_blend_radius_textChanged(const QString& text);
    void on_pbn_add_linear_clicked();
    void on_pbn_add_circular_clicked();
    void on_pbn_bind_point_clicked();

private:
    void setEditPointText(short index);

    std::unique_ptr<Ui::CircularProgramNodeView> m_ui;
    std::unique_ptr<SeamSegmentPanel> m_panel;
};
