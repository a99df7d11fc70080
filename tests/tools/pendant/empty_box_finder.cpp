/*
 * Walks every descendant of a widget and writes one line of text for each plain container that
 * paints something of its own while none of its direct children is shown. A candidate passes cheap
 * tests first: visibility, window, class and size, then the state of its children. Only what is
 * left is rendered to a picture and searched for a second colour, since that costs the most.
 */
#include "empty_box_finder.h"

#include <QFrame>
#include <QImage>
#include <QWidget>
#include <cstdlib>

namespace {

// Frames and bare widgets only: a label, button or list draws its content,
// not a box.
bool isBox(const QWidget* widget)
{
    // Comparing addresses matches the exact class: a QLabel derives from QFrame but has a
    // meta-object of its own, so it is refused.
    const QMetaObject* type = widget->metaObject();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
}

bool showsAChild(const QWidget* widget, bool* holdsOne)
{
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    *holdsOne = !children.isEmpty();
    for (const QWidget* child : children)
        if (child->isVisibleTo(widget))
            return true;
    return false;
}

// A border or a rounded panel on its background: more than one colour.
bool drawsItself(QWidget* widget)
{
    const QImage picture = widget->grab().toImage();
    if (picture.isNull())
        return false;
    // The centre pixel is the reference. Channel differences are summed: (200,200,200) against
    // (210,210,210) gives 30 and counts as a second colour, (205,205,205) gives 15 and does not.
    const QColor first = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (std::abs(colour.red() - first.red()) + std::abs(colour.green() - first.green())
                    + std::abs(colour.blue() - first.blue())
                > 24)
                return true;
        }
    }
    return false;
}

} // namespace

QStringList EmptyBoxFinder::find(const QWidget* top)
{
    QStringList found;
    const QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(top) || widget->window() != top->window() || !isBox(widget) || widget->width() == 0
            || widget->height() == 0)
            continue;
        bool holdsOne = false;
        // The order matters: showsAChild fills holdsOne before it is read, and the picture is
        // taken only when both earlier tests let the widget through.
        if (showsAChild(widget, &holdsOne) || !holdsOne || !drawsItself(widget))
            continue;
        found << QStringLiteral("%1 at %2,%3 %4x%5 is an empty box: every widget in it is hidden")
                     .arg(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                         : widget->objectName())
                     .arg(widget->x())
                     .arg(widget->y())
                     .arg(widget->width())
                     .arg(widget->height());
    }
    return found;
}
