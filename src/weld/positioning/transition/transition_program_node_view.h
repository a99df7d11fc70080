#pragma once

#include <memory>
#include <string>

#include "program_common/waypoint_screen.h"

class TransitionProgramNodeContribution;
namespace Ui {
class TransitionProgramNodeView;
}

// The screen of a transition point: the point screen with its stop/blend
// choice and blend radius, and adding a spot or a further transition point
// after this one.
class TransitionProgramNodeView : public WaypointScreen
{
    Q_OBJECT

public:
    TransitionProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~TransitionProgramNodeView() override;

    // Refreshes every widget from the shown node and rewrites its title.
    void openView() override;
    TransitionProgramNodeContribution* contribution() const;

public slots:
    void slotUpdateMotionMethod(const int& id);
    void on_pbn_add_spot_clicked();
    void on_pbn_add_new_node_clicked();

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

private:
    bool isLinear() const;
    QStringList siblingTransitionTitles() const;

    std::unique_ptr<Ui::TransitionProgramNodeView> m_ui;
};
