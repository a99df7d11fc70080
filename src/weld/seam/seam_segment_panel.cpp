/*
 * Connects the shared widgets of a segment screen in both directions: clicks go out through the
 * callbacks, stored values come in through the show methods. The widgets are looked up once, in
 * the constructor, so the form must be built by then. They belong to the screen; the panel keeps
 * only pointers.
 */
#include "seam/seam_segment_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"

namespace {

using Quantity = MoveFieldUnits::Quantity;

template <typename Widget>
Widget* named(QWidget* screen, const char* name)
{
    return screen->findChild<Widget*>(QString::fromLatin1(name));
}

QButtonGroup* exclusiveGroup(
    QWidget* screen, QAbstractButton* first, QAbstractButton* second, std::function<void(short)> onChoice)
{
    // The screen is the group's parent and deletes it, so the caller may drop the pointer.
    auto* group = new QButtonGroup(screen);
    group->setExclusive(true);
    group->addButton(first, 0);
    group->addButton(second, 1);
    // The idClicked signal reports clicks, not setChecked, so a refill does not call back.
    QObject::connect(group, &QButtonGroup::idClicked, screen,
        [onChoice = std::move(onChoice)](int id) { onChoice(static_cast<short>(id)); });
    return group;
}

} // namespace

SeamSegmentPanel::SeamSegmentPanel(QWidget* screen)
    : m_screen(screen)
    , m_stop(named<QAbstractButton>(screen, "rdo_stop"))
    , m_blend(named<QAbstractButton>(screen, "rdo_blend"))
    , m_radius(named<QLineEdit>(screen, "le_blend_radius"))
    , m_radiusUnit(named<QLabel>(screen, "lbl_blend_radius"))
    , m_radiusFrame(named<QFrame>(screen, "frm_blend_radius"))
    , m_diagram(named<QAbstractButton>(screen, "pbn_diagram"))
    , m_picture(named<QAbstractButton>(screen, "pbn_position"))
{ }

void SeamSegmentPanel::connectChoices(std::function<void(short)> onBlendType, std::function<void(short)> onDiagram)
{
    exclusiveGroup(m_screen, m_stop, m_blend, std::move(onBlendType));
    exclusiveGroup(m_screen, m_diagram, m_picture, std::move(onDiagram));
}

void SeamSegmentPanel::registerRadiusKeyboard(MoveFieldKeyboards& keyboards)
{
    // 1000 mm is about 39.37 in, so the inch limit is the whole number below it.
    keyboards.registerLength(m_radius, 0, 1000, 0, 39);
}

void SeamSegmentPanel::showBlend(short type, double radiusMillimetres, const MoveFieldUnits& units)
{
    const QSignalBlocker stop(m_stop);
    const QSignalBlocker blend(m_blend);
    const QSignalBlocker radius(m_radius);
    // The conversion takes metres: a stored 25 mm goes in as 0.025.
    m_radius->setText(MoveFieldUnits::format(units.toShown(Quantity::Length, radiusMillimetres / 1000.0)));
    m_radiusUnit->setText(units.unitLabel(Quantity::Length));
    // Any type but 1 shows stop, with the radius filled in but its frame disabled.
    const bool blending = type == 1;
    (blending ? m_blend : m_stop)->setChecked(true);
    m_radiusFrame->setEnabled(blending);
}

void SeamSegmentPanel::showDiagramChoice(short index)
{
    const QSignalBlocker diagram(m_diagram);
    const QSignalBlocker picture(m_picture);
    (index == 1 ? m_picture : m_diagram)->setChecked(true);
}

void SeamSegmentPanel::keepPictureSquare(QWidget* frame)
{
    // A frame of 300 by 200 becomes 200 by 200 and stays fixed at that, so its size must be
    // settled before the call.
    const int side = std::min(frame->width(), frame->height());
    frame->setFixedSize(side, side);
}

double SeamSegmentPanel::blendRadiusMillimetres(const QString& text, const MoveFieldUnits& units)
{
    bool ok = false;
    const double shown = text.toDouble(&ok);
    // Reverses showBlend: 0.025 m becomes 25 mm. Empty text, or 12,5 with a comma, is no number
    // here and gives 0.
    return units.toStored(Quantity::Length, ok ? shown : 0.0) * 1000.0;
}
