/*
 * Declares the screen of an exit point, which extends the base screen's field list with the
 * stop/blend controls and adds a button for further exit points.
 */
#pragma once

#include <memory>

#include "positioning/single_point/single_point_move_view.h"

namespace Ui {
class ExitProgramNodeView;
}
class ExitProgramNodeContribution;

// The exit point's screen: the single-point screen with the stop/blend
// choice, the blend radius and "+ Exit".
class ExitProgramNodeView : public SinglePointMoveView
{
    Q_OBJECT

public:
    explicit ExitProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~ExitProgramNodeView() override;

    // Null when the contribution is not an exit point.
    ExitProgramNodeContribution* exitPoint() const;

protected:
    void setupForm() override;
    // Called on top of the base version, whose fields it keeps.
    PointScreenFields declareFields() override;
    void styleForm() override;

private slots:
    void on_rdo_stop_clicked();
    void on_rdo_blend_clicked();
    void on_le_blend_radius_textChanged(const QString& text);
    void on_pbn_add_new_point_clicked();

private:
    std::unique_ptr<Ui::ExitProgramNodeView> m_ui;
};
