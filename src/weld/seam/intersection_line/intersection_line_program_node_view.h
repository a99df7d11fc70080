#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include <velk_scope/input_validator.h>

#include "program_common/node_screen.h"

class QLineEdit;
class IntersectionLineProgramNodeContribution;
namespace Ui {
class IntersectionLineProgramNodeView;
}

// The screen of an intersection line: teach its three points, move to
// them, and type the motion's acceleration and speed and the two pipes'
// geometry in the stored units (m, m/s, m/s², rad). A field's value is
// stored only when its range accepts it; otherwise the screen says why and
// the node keeps its value.
class IntersectionLineProgramNodeView
    : public NodeScreen<Ui::IntersectionLineProgramNodeView, IntersectionLineProgramNodeContribution>
{
    Q_OBJECT

public:
    IntersectionLineProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
    ~IntersectionLineProgramNodeView() override;

    void openView();

private slots:
    void on_le_acc_textChanged(const QString& text);
    void on_le_speed_textChanged(const QString& text);
    void on_le_big_radius_textChanged(const QString& text);
    void on_le_small_radius_textChanged(const QString& text);
    void on_le_zhouxian_distance_textChanged(const QString& text);
    void on_le_zhouxian_angle_textChanged(const QString& text);
    void on_pbn_waypoint_1_clicked();
    void on_pbn_waypoint_2_clicked();
    void on_pbn_waypoint_3_clicked();
    void on_pbn_move1_clicked();
    void on_pbn_move2_clicked();
    void on_pbn_move3_clicked();

private:
    void buildForm() override;
    enum Field { Acceleration, Speed, MainRadius, SubRadius, Distance, Angle, FieldCount };
    void store(Field field, const QString& text);
    void teach(int waypoint);
    void moveTo(int waypoint);
    QLineEdit* edit(Field field) const;

    std::shared_ptr<tesk::velk_scope::InputValidator> m_validators[FieldCount];
};
