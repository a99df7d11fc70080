#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "program_common/move_field_units.h"

class MoveFieldKeyboards;
class QObject;
class QWidget;

// The number fields of a node screen, declared once each: the line edit's
// object name, the unit label beside it, what kind of number it holds (which
// gives the unit conversion and the keyboard's limits) and how the node
// reads and stores it. The table binds the fields to the form by their
// names, refills them from the node in one loop with their signals blocked
// and stores every edit through the row's setter, in SI.
class ScreenFieldTable
{
public:
    enum class Kind {
        Speed, // tool or joint speed by the move type shown; 0 refused
        Acceleration, // the same for accelerations
        BlendRadius, // a length with the blend radius limits
        Number, // shown as stored, within fixed bounds
        WholeAmperes, // a welding current: whole amperes within fixed bounds
    };

    struct Row
    {
        QString widget;
        QString unitLabel; // empty: the field has none
        Kind kind = Kind::Number;
        double minimum = 0; // Number and WholeAmperes
        double maximum = 0;
        std::function<double()> stored; // read only while a node is shown
        std::function<void(double)> store;
    };

    // What the fields depend on at the time of a refill or an edit.
    struct Context
    {
        std::function<bool()> nodeShown;
        std::function<bool()> linear; // absent: the fields are tool values
        std::function<MoveFieldUnits()> units;
    };

    ScreenFieldTable& add(Row row);
    // A Speed or Acceleration field whose edits are stored as a tool value
    // while `linear` answers true, else as a joint value, whatever move the
    // fields show: a node may show one move's values and store an edit
    // under the other move's key, and the entry is converted by the key it
    // lands in. Without it an edit is stored as the move shown.
    ScreenFieldTable& storeAs(const QString& widget, std::function<bool()> linear);
    // A field that is in force only while `inForce` answers true (a value
    // of one welding type on a page of its own): otherwise a refill leaves
    // it as it is and an edit of it stores nothing.
    ScreenFieldTable& inForceWhile(const QString& widget, std::function<bool()> inForce);
    const std::vector<Row>& rows() const { return m_rows; }

    // Registers each field's keyboard and takes its edits, except where the
    // screen has a slot the form connects by name (on_<field>_textChanged):
    // that slot forwards to edited().
    void bind(QWidget* screen, MoveFieldKeyboards& keyboards, Context context);
    // Shows the shown node's values in the user's units; records nothing.
    void refill() const;
    // Stores the text of a field as the number it shows (a text that is not
    // a number stores 0, as the form's own slots always did).
    void edited(const QString& widget, const QString& text) const;

    // The object names the table names that the screen's form lacks.
    QStringList missingOn(const QWidget* screen) const;

    // Whether the screen has a slot named on_<widget>_<signal>, which the
    // form connects when it is set up.
    static bool formConnects(const QObject* screen, const QString& widget, const char* signal);

private:
    bool linear() const;
    MoveFieldUnits::Quantity quantityOf(const Row& row, bool linear) const;
    bool converts(const Row& row) const { return row.kind != Kind::Number && row.kind != Kind::WholeAmperes; }

    bool storesLinear(const Row& row) const;
    bool inForce(const Row& row) const;

    std::vector<Row> m_rows;
    QHash<QString, std::function<bool()>> m_storedMove;
    QHash<QString, std::function<bool()>> m_inForce;
    QWidget* m_screen = nullptr;
    Context m_context;
};
