#include "program_common/stored_value_note.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "program_common/node_screen_styles.h"

namespace {

const char* const kNoteName = "lbl_unreadable_stored_values";
// The node whose values the note names.
const char* const kNodeProperty = "storedValuesOfNode";

} // namespace

StoredValueNote::StoredValueNote(QWidget* screen)
    : m_screen(screen)
{ }

QLabel* StoredValueNote::label(bool make) const
{
    if (!m_screen)
        return nullptr;
    // Above the screen in the host's container where it lays its screens
    // out in a column, else at the top of the screen itself.
    QWidget* container = m_screen->parentWidget();
    auto* column = container ? qobject_cast<QBoxLayout*>(container->layout()) : nullptr;
    QWidget* owner = column ? container : m_screen.data();
    auto* note = owner->findChild<QLabel*>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
    if (note || !make)
        return note;
    note = new QLabel(owner);
    note->setObjectName(QLatin1String(kNoteName));
    note->setWordWrap(true);
    note->setStyleSheet(node_screen_styles::kProblem);
    if (column)
        column->insertWidget(column->indexOf(m_screen), note);
    else
        note->move(0, 0);
    return note;
}

bool StoredValueNote::shownFor(const void* node) const
{
    const QLabel* note = label(false);
    return note && note->property(kNodeProperty).value<quintptr>() == reinterpret_cast<quintptr>(node);
}

void StoredValueNote::show(const void* node, const std::vector<std::string>& unreadable)
{
    QLabel* note = label(!unreadable.empty());
    if (!note)
        return;
    note->setProperty(kNodeProperty, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    if (unreadable.empty()) {
        note->hide();
        return;
    }
    QStringList values;
    for (const auto& value : unreadable)
        values << QString::fromStdString(value);
    note->setText(QCoreApplication::translate("StoredValueNote",
        "Stored values of this node cannot be read: %1. Its fields show their defaults in their place, and the "
        "program cannot run until each is set anew.")
                      .arg(values.join(QStringLiteral("; "))));
    if (note->parentWidget() == m_screen) {
        // Over the screen's top, as wide as it is.
        note->resize(m_screen->width(), note->heightForWidth(m_screen->width()));
        note->raise();
    }
    note->show();
}

void StoredValueNote::follow(const void* node, const std::vector<std::string>& unreadable)
{
    if (shownFor(node))
        show(node, unreadable);
}

void StoredValueNote::hide(const void* node)
{
    if (shownFor(node))
        label(false)->hide();
}
