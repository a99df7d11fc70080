/*
 * Declares the screen of an approach point, whose two add buttons are forwarded to the
 * contribution behind it while the form handling plugs into the hooks of the base screen.
 */
#pragma once

#include <memory>

#include "positioning/single_point/single_point_move_view.h"

namespace Ui {
class ApproachProgramNodeView;
}
class ApproachProgramNodeContribution;

// The approach point's screen: the single-point screen with "+ Approach".
class ApproachProgramNodeView : public SinglePointMoveView
{
    Q_OBJECT

public:
    explicit ApproachProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~ApproachProgramNodeView() override;

    // Null when the contribution is not an approach point, so callers check it first.
    ApproachProgramNodeContribution* approach() const;

protected:
    void setupForm() override;
    void styleForm() override;

private slots:
    void on_pbn_add_approach_clicked();
    void on_pbn_add_spot_clicked();

private:
    std::unique_ptr<Ui::ApproachProgramNodeView> m_ui;
};
