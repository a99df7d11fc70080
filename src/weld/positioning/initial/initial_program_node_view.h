/*
 * Declares the screen of a safe point, which fills in the base screen's form hooks and forwards
 * one button to the contribution.
 */
#pragma once

#include <memory>

#include "positioning/single_point/single_point_move_view.h"

namespace Ui {
class InitialProgramNodeView;
}
class InitialProgramNodeContribution;

// The safe point's screen: the single-point screen with "+ SafePoint".
class InitialProgramNodeView : public SinglePointMoveView
{
    Q_OBJECT

public:
    explicit InitialProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    // Defined in the .cpp, since the Ui class is only forward-declared here.
    ~InitialProgramNodeView() override;

    InitialProgramNodeContribution* safePoint() const;

protected:
    void setupForm() override;
    void styleForm() override;

private slots:
    void on_pbn_newinitial_point_clicked();

private:
    std::unique_ptr<Ui::InitialProgramNodeView> m_ui;
};
