#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "program_common/node_screen.h"

class QButtonGroup;
class QPixmap;
class LinearProgramNodeContribution;
class MoveFieldKeyboards;
class SeamSegmentPanel;
class RobotPicture;
namespace Ui {
class LinearProgramNodeView;
}

// The screen of a linear seam segment: teach the end point and move to it,
// the line diagram or the robot picture, stop or blend with a radius, the
// segment's name, and "+ Linear" / "+ Circular" after it. It keeps no
// values: refills read the node with the widgets' signals blocked, every
// edit is one call on the node.
class LinearProgramNodeView : public NodeScreen<Ui::LinearProgramNodeView, LinearProgramNodeContribution>
{
    Q_OBJECT

public:
    LinearProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
    ~LinearProgramNodeView() override;

    void openView();

    void updateConfigTypeSelect(const short& type);
    void updateDiagramIndex(const short& index);
    void updateBlendType(const short& type);
    void updateEndPoseReachable(const bool& reachable);
    void updateCmbLinearNodeItems(const QString& current, const QList<QString>& items);
    void updateWeaveProblem();
    void updatePixmapHandle();
    void updatePixmap(const QPixmap* picture);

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
    void buildForm() override;
    void keyboardHandle();
    void exclusiveComponentsHandle();
    void styleHandle();

    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    std::unique_ptr<SeamSegmentPanel> m_panel;
    RobotPicture* m_picture = nullptr; // owned by the picture frame
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_stitchGroup = nullptr;
};
