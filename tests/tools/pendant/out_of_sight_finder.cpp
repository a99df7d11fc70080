/*
 * Holds three searches over the widgets below a given one, each answering one line of text per
 * finding. The first filters for enabled controls in the same window and asks CuttingParent which
 * ancestor cuts each of them off. The other two look at scroll areas only and take the scroll
 * bars' ranges as the measure of what does not fit. They share no state, but the widgets must have
 * been laid out for positions and ranges to mean anything.
 */
#include "out_of_sight_finder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "cutting_parent.h"

namespace {

bool isWorkingControl(const QWidget* widget)
{
    // A line edit inside a spin box or an editable selector is part of its
    // owner, which is looked at itself.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget())
            && !qobject_cast<const QComboBox*>(edit->parentWidget());
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool insideItemView(const QWidget* widget, const QWidget* top)
{
    // The climb stops before top, so when top itself is an item view its contents are still looked
    // at.
    for (const QWidget* parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(parent))
            return true;
    return false;
}

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

QString textOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return QString();
}

} // namespace

QStringList OutOfSightFinder::find(const QWidget* top)
{
    QStringList found;
    const QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // A dialog can be a child of a widget under top and still be a window of its own;
        // comparing windows leaves its controls out.
        if (!widget->isVisibleTo(top) || !widget->isEnabled() || widget->window() != top->window()
            || !isWorkingControl(widget) || insideItemView(widget, top))
            continue;
        const CuttingParent cut = CuttingParent::of(widget, top, true);
        if (cut.parent)
            found << cut.describe(
                QStringLiteral("%1 \"%2\"").arg(nameOf(widget), textOf(widget)), "is out of sight in");
    }
    return found;
}

namespace {

// Something a person sees: a list, table or text area, or a widget that
// holds no other (a label, a button, a field), unless it is a bare widget
// or frame that only fills room; screens and frames that hold others are
// seen through what they hold.
bool showsSomething(const QWidget* widget)
{
    // Has to come before the loop: a list or table has a viewport as a visible child, and the loop
    // would take it for a mere container.
    if (qobject_cast<const QAbstractScrollArea*>(widget))
        return true;
    for (const QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(widget))
            return false;
    // Matches the exact class, so a QLabel, which derives from QFrame, still counts as something
    // shown.
    const QMetaObject* type = widget->metaObject();
    return type != &QWidget::staticMetaObject && type != &QFrame::staticMetaObject;
}

// How far down the content of `area` something is shown.
int lowestShown(const QScrollArea* area)
{
    // The area must have a content widget; emptyScrolling tests that before it calls here.
    const QWidget* content = area->widget();
    int lowest = 0;
    for (const QWidget* widget : content->findChildren<QWidget*>()) {
        // Maps the widget's bottom edge into the content's coordinates, through all parents
        // between: a button 30 px high at y 100 in a group at y 200 gives 330.
        if (widget->isVisibleTo(content) && showsSomething(widget))
            lowest = std::max(lowest, widget->mapTo(content, QPoint(0, widget->height())).y());
    }
    return lowest;
}

} // namespace

QStringList OutOfSightFinder::emptyScrolling(const QWidget* top)
{
    QStringList found;
    for (const QScrollArea* area : top->findChildren<QScrollArea*>()) {
        // A maximum of 0 means the content fits the view's height, so there is nothing to scroll.
        if (!area->widget() || !area->isVisibleTo(top) || area->verticalScrollBar()->maximum() == 0)
            continue;
        const int lowest = lowestShown(area);
        const int view = area->viewport()->height();
        // With a view of 600 px, a lowest edge of 580 or 600 is reported and 601 is not. Content
        // that shows nothing at all gives 0 and is reported too.
        if (lowest <= view)
            found << QStringLiteral("%1 scrolls a content %2 px high in a view of %3 px, yet shows nothing below %4")
                         .arg(nameOf(area))
                         .arg(area->widget()->height())
                         .arg(view)
                         .arg(lowest);
    }
    return found;
}

QStringList OutOfSightFinder::sidewaysScrolling(const QWidget* top)
{
    QStringList found;
    for (const QScrollArea* area : top->findChildren<QScrollArea*>()) {
        // The range's maximum is the width that does not fit: content of 1100 px in a view of 1000
        // px gives 100. The scroll bar object exists even when it is not shown, so it can be read
        // before the other tests.
        const int hidden = area->horizontalScrollBar()->maximum();
        if (!area->widget() || !area->isVisibleTo(top) || hidden == 0)
            continue;
        found << QStringLiteral("%1 must be scrolled %2 px sideways: its content is %3 px wide, the view %4 px")
                     .arg(nameOf(area))
                     .arg(hidden)
                     .arg(area->widget()->width())
                     .arg(area->viewport()->width());
    }
    return found;
}
