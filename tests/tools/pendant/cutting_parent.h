#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QWidget>

// Where a widget is cut off by one of its parents: the parent and the
// widget's rectangle in that parent's coordinates. No parent when none
// cuts it off.
struct CuttingParent
{
    const QWidget* parent = nullptr;
    QRect area;

    // The first parent up to `top` (or the window) whose rectangle does not
    // hold the widget. `throughScrolling` false ends the search at a
    // scrolling area's viewport, whose content may lie outside it; true
    // counts what the viewport does not show at the present scroll position
    // as cut off.
    static CuttingParent of(const QWidget* widget, const QWidget* top, bool throughScrolling)
    {
        QRect area = widget->geometry();
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            const auto* scrolling = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            if (!throughScrolling && scrolling && scrolling->viewport() == parent)
                return {};
            if (!parent->rect().contains(area))
                return {parent, area};
            if (parent == top || parent->isWindow())
                return {};
            area.translate(parent->pos());
        }
        return {};
    }

    // "name at x,y wxh" of the widget, then `verb` and the parent's name and size.
    QString describe(const QString& widget, const char* verb) const
    {
        const QString name = parent->objectName().isEmpty() ? QString::fromLatin1(parent->metaObject()->className())
                                                            : parent->objectName();
        return QStringLiteral("%1 at %2,%3 %4x%5 %6 %7 (%8x%9)")
            .arg(widget)
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height())
            .arg(QLatin1String(verb), name)
            .arg(parent->width())
            .arg(parent->height());
    }
};
