#pragma once

#include <velk_scope/contribution_provider.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QPixmap;
class LinearProgramNodeContribution;
class MoveFieldKeyboards;
class SeamThumbnail;
namespace Ui {
class LinearProgramNodeView;
}

// The screen of a linear seam segment: teach the end point and move to it,
// the line diagram or the robot picture, stop or blend with a radius, the
// segment's name, and "+ Linear" / "+ Circular" after it. It keeps no
// values: refills read the node with the widgets' signals blocked, every
// edit is one call on the node.
class LinearProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    LinearProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
    ~LinearProgramNodeView() override;

    void buildUi(long parent,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;
    void openView();

    // The shown node; null when none (then nothing happens).
    LinearProgramNodeContribution* contribution() const;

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
    void keyboardHandle();
    void exclusiveComponentsHandle();
    void styleHandle();
    int unitType() const;

    Ui::LinearProgramNodeView* m_ui;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    SeamThumbnail* m_thumbnail = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_diagramGroup = nullptr;
    QButtonGroup* m_stitchGroup = nullptr;
    QButtonGroup* m_blendGroup = nullptr;
};
