#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "program_common/node_screen.h"

class QButtonGroup;
class QPixmap;
class CircularProgramNodeContribution;
class MoveFieldKeyboards;
class SeamSegmentPanel;
class RobotPicture;
namespace Ui {
class CircularProgramNodeView;
}

// The screen of a circular seam segment: pick the via or the end point,
// teach it and move to it, the diagram of the taught points or the robot
// picture, fixed or unconstrained circle motion, arc or full circle, stop
// or blend with a radius, the name, and "+ Linear" / "+ Circular".
class CircularProgramNodeView : public NodeScreen<Ui::CircularProgramNodeView, CircularProgramNodeContribution>
{
    Q_OBJECT

public:
    CircularProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
    ~CircularProgramNodeView() override;

    void openView();

    void updateConfigTypeSelect(const short& type);
    void updateCircularPositionAccess(const bool& via, const bool& end, const short& index);
    void updateCircleMotionType(const short& type);
    void updateFullCircleType(const bool& full);
    void updateCircleBlendType(const short& type);
    void updateCmbCircularNodeItems(const QString& current, const QList<QString>& items);
    void updateCurrentPositionIndex(const short& index);
    void updateDiagramIndex(const short& index);
    void updatePixmapHandle();
    void updatePixmap(const QPixmap* picture);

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
    void buildForm() override;
    void keyboardHandle();
    void exclusiveComponentsHandle();
    void styleHandle();
    void setEditPointText(short index);

    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    std::unique_ptr<SeamSegmentPanel> m_panel;
    RobotPicture* m_picture = nullptr; // owned by the picture frame
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_stitchGroup = nullptr;
    QButtonGroup* m_motionGroup = nullptr;
};
