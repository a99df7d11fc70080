/*
 * Keeps the number fields of a screen in step with its node through a list of declared rows. Rows
 * and their optional conditions come first; bind() then sets the screen and context that refill()
 * and edited() depend on, and both do nothing before it. refill() carries node values to the line
 * edits in shown units, and edited() carries typed text back in stored units. Move type and units
 * are asked for during each call and not cached, so another refill() is enough to show a change of
 * either.
 */
#include "program_common/screen_field_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSignalBlocker>
#include <QWidget>

#include "program_common/move_field_keyboards.h"

using Quantity = MoveFieldUnits::Quantity;

ScreenFieldTable& ScreenFieldTable::add(Row row)
{
    m_rows.push_back(std::move(row));
    return *this;
}

ScreenFieldTable& ScreenFieldTable::storeAs(const QString& widget, std::function<bool()> linear)
{
    m_storedMove.insert(widget, std::move(linear));
    return *this;
}

ScreenFieldTable& ScreenFieldTable::inForceWhile(const QString& widget, std::function<bool()> inForce)
{
    // Keyed by widget name, so a second condition for the same field replaces the first.
    m_inForce.insert(widget, std::move(inForce));
    return *this;
}

bool ScreenFieldTable::inForce(const Row& row) const
{
    const auto condition = m_inForce.constFind(row.widget);
    return condition == m_inForce.constEnd() || (*condition)();
}

bool ScreenFieldTable::storesLinear(const Row& row) const
{
    const auto move = m_storedMove.constFind(row.widget);
    // With a joint move shown and a stored-move answer of true, the edit is converted as a tool
    // value.
    return move != m_storedMove.constEnd() ? (*move)() : linear();
}

bool ScreenFieldTable::linear() const
{
    return !m_context.linear || m_context.linear();
}

Quantity ScreenFieldTable::quantityOf(const Row& row, bool linear) const
{
    switch (row.kind) {
    case Kind::Speed:
        return MoveFieldUnits::speedOf(linear);
    case Kind::Acceleration:
        return MoveFieldUnits::accelerationOf(linear);
    default:
        return Quantity::Length;
    }
}

bool ScreenFieldTable::formConnects(const QObject* screen, const QString& widget, const char* signal)
{
    // For le_speed and textChanged this builds on_le_speed_textChanged. Only the name is compared,
    // not the parameters, and methodCount() includes inherited slots.
    const QByteArray slot = "on_" + widget.toLatin1() + "_" + signal;
    const QMetaObject* meta = screen->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.name() == slot)
            return true;
    }
    return false;
}

void ScreenFieldTable::bind(QWidget* screen, MoveFieldKeyboards& keyboards, Context context)
{
    m_screen = screen;
    m_context = std::move(context);
    // Asks for the move type whenever it is called, not once at binding. It captures this, as the
    // edit handlers below do, so the table must stay at its address after bind().
    const auto isLinear = [this] { return linear(); };
    for (const Row& row : m_rows) {
        auto* edit = screen->findChild<QLineEdit*>(row.widget);
        if (!edit)
            continue; // missingOn() names it
        switch (row.kind) {
        case Kind::Speed:
            keyboards.registerSpeed(edit, isLinear);
            break;
        case Kind::Acceleration:
            keyboards.registerAcceleration(edit, isLinear);
            break;
        case Kind::BlendRadius:
            keyboards.registerBlendRadius(edit);
            break;
        case Kind::Number:
        case Kind::WholeAmperes:
            keyboards.registerRange(edit, row.minimum, row.maximum, row.kind == Kind::WholeAmperes);
            break;
        }
        // A second connection beside the form's own would store each edit twice.
        if (!formConnects(screen, row.widget, "textChanged")) {
            const QString name = row.widget;
            QObject::connect(
                edit, &QLineEdit::textChanged, screen, [this, name](const QString& text) { edited(name, text); });
        }
    }
}

void ScreenFieldTable::refill() const
{
    if (!m_screen || !m_context.nodeShown || !m_context.nodeShown())
        return;
    const MoveFieldUnits units = m_context.units();
    for (const Row& row : m_rows) {
        auto* edit = m_screen->findChild<QLineEdit*>(row.widget);
        if (!edit || !row.stored || !inForce(row))
            continue;
        // setText() emits textChanged when the text changes, which would send the formatted value
        // back through edited() into the node.
        const QSignalBlocker blocker(edit);
        const double stored = row.stored();
        // Display follows the move shown, even for a field whose edits go to the other move
        // through storeAs().
        const Quantity shown = quantityOf(row, linear());
        edit->setText(MoveFieldUnits::format(converts(row) ? units.toShown(shown, stored) : stored));
        // The empty name is tested first because findChild() with a null name would return any
        // label of the screen.
        if (auto* unit = row.unitLabel.isEmpty() ? nullptr : m_screen->findChild<QLabel*>(row.unitLabel))
            unit->setText(units.unitLabel(shown));
    }
}

void ScreenFieldTable::edited(const QString& widget, const QString& text) const
{
    if (!m_context.nodeShown || !m_context.nodeShown())
        return;
    for (const Row& row : m_rows) {
        if (row.widget != widget || !row.store || !inForce(row))
            continue;
        const double shown = text.toDouble();
        const Quantity stored = quantityOf(row, storesLinear(row));
        row.store(converts(row) ? m_context.units().toStored(stored, shown) : shown);
    }
}

QStringList ScreenFieldTable::missingOn(const QWidget* screen) const
{
    QStringList missing;
    for (const Row& row : m_rows) {
        if (!screen->findChild<QLineEdit*>(row.widget))
            missing << row.widget;
        if (!row.unitLabel.isEmpty() && !screen->findChild<QLabel*>(row.unitLabel))
            missing << row.unitLabel;
    }
    return missing;
}
