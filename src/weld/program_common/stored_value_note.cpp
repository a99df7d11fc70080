/*
 * Builds, fills and hides a frame with a label and a button that names the stored values of a node
 * that cannot be read. The frame carries the state: it is looked up by object name at each call,
 * and a property on it holds the address of the node it is shown for. show() claims the frame for
 * a node, while follow() and hide() do nothing unless that property still matches their node. The
 * wording, the button's visibility and the size are settled in present(), for a new frame and a
 * reused one alike.
 */
#include "program_common/stored_value_note.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "program_common/node_screen_styles.h"

namespace {

const char* const kNoteName = "frm_stored_values";
const char* const kTextName = "lbl_unreadable_stored_values";
const char* const kButtonName = "pbn_store_stored_defaults";
// The node whose values the note names.
const char* const kNodeProperty = "storedValuesOfNode";

// An empty result means no problem is of that sort, and present() then leaves its sentence out.
QString joined(const StoredValueNote::Problems& problems, bool refusing)
{
    QStringList values;
    for (const auto& problem : problems)
        if (problem.refuses == refusing)
            values << QString::fromStdString(problem.what);
    return values.join(QStringLiteral("; "));
}

} // namespace

StoredValueNote::StoredValueNote(QWidget* screen)
    : m_screen(screen)
{ }

QFrame* StoredValueNote::note(bool make) const
{
    // The QPointer turns null when the screen is destroyed, so a node that outlives its screen can
    // still call hide() and finds no note.
    if (!m_screen)
        return nullptr;
    // Above the screen in the host's container where it lays its screens
    // out in a column, else at the top of the screen itself.
    QWidget* container = m_screen->parentWidget();
    auto* column = container ? qobject_cast<QBoxLayout*>(container->layout()) : nullptr;
    QWidget* owner = column ? container : m_screen.data();
    // Direct children alone are searched, so a note that belongs to a screen nested deeper is not
    // taken for this one.
    auto* note = owner->findChild<QFrame*>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
    if (note || !make)
        return note;
    // The owner widget deletes the frame, and with it the label, the button and the button's
    // connection.
    note = new QFrame(owner);
    note->setObjectName(QLatin1String(kNoteName));
    auto* layout = new QVBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(note);
    text->setObjectName(QLatin1String(kTextName));
    text->setWordWrap(true);
    text->setStyleSheet(node_screen_styles::kProblem);
    layout->addWidget(text);
    auto* button = new QPushButton(note);
    button->setObjectName(QLatin1String(kButtonName));
    button->setText(QCoreApplication::translate("StoredValueNote", "Store their defaults"));
    layout->addWidget(button, 0, Qt::AlignLeft);
    // Taking the screen's own index pushes the screen one place down, so the note lands right
    // above it.
    if (column)
        column->insertWidget(column->indexOf(m_screen), note);
    else
        note->move(0, 0);
    return note;
}

// The address is compared as a number and never dereferenced. A property that is unset reads as 0,
// which matches no real node.
bool StoredValueNote::shownFor(const void* node) const
{
    const QFrame* shown = note(false);
    return shown && shown->property(kNodeProperty).value<quintptr>() == reinterpret_cast<quintptr>(node);
}

QPushButton* StoredValueNote::button() const
{
    const QFrame* shown = note(false);
    return shown ? shown->findChild<QPushButton*>(QLatin1String(kButtonName)) : nullptr;
}

void StoredValueNote::present(QFrame* shown, const Problems& problems) const
{
    if (problems.empty()) {
        shown->hide();
        return;
    }
    const QString refusing = joined(problems, true);
    const QString unused = joined(problems, false);
    QStringList sentences;
    if (!refusing.isEmpty())
        sentences << QCoreApplication::translate("StoredValueNote",
            "Stored values of this node cannot be read: %1. Its fields show their defaults in their place, and the "
            "program cannot run until each is set anew.")
                         .arg(refusing);
    if (!unused.isEmpty())
        sentences << QCoreApplication::translate("StoredValueNote",
            "Stored values of this node that change nothing welded cannot be read: %1. The program runs all the "
            "same.")
                         .arg(unused);
    shown->findChild<QLabel*>(QLatin1String(kTextName))->setText(sentences.join(QLatin1Char(' ')));
    // A pose left out is mended by teaching the point, not by a default.
    const bool defaultsMend
        = std::any_of(problems.begin(), problems.end(), [](const auto& problem) { return problem.defaultMendsIt; });
    shown->findChild<QPushButton*>(QLatin1String(kButtonName))->setVisible(defaultsMend);
    // A note outside a column has no layout to size it. The wrapped text needs more height on a
    // narrow screen, so the height is asked for at the screen's width; an answer of 0 or less
    // falls back to the size hint.
    if (shown->parentWidget() == m_screen) {
        // Over the screen's top, as wide as it is.
        const int height = shown->heightForWidth(m_screen->width());
        shown->resize(m_screen->width(), height > 0 ? height : shown->sizeHint().height());
        shown->raise();
    }
    shown->show();
}

void StoredValueNote::show(const void* node, const Problems& problems, std::function<void()> storeDefaults)
{
    // Without problems no frame is made, but one left from another node is still fetched, so that
    // present() hides it.
    QFrame* shown = note(!problems.empty());
    if (!shown)
        return;
    shown->setProperty(kNodeProperty, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    // The button stores the defaults of the node shown, and of no other.
    QPushButton* store = button();
    // connect() adds to the connections already there: without this, one click after two shows
    // would run both callbacks.
    QObject::disconnect(store, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(store, &QPushButton::clicked, store, std::move(storeDefaults));
    present(shown, problems);
}

// An empty answer hides the frame but leaves it claimed by the node, so a later write that brings
// a problem shows it again.
void StoredValueNote::follow(const void* node, const std::function<Problems()>& problems)
{
    if (shownFor(node))
        present(note(false), problems());
}

void StoredValueNote::hide(const void* node)
{
    if (!shownFor(node))
        return;
    note(false)->hide();
    // The callback may capture the node, as StoredValueCheckedNode's does, so it has to be dropped
    // before the node is gone.
    QObject::disconnect(button(), &QPushButton::clicked, nullptr, nullptr);
    // Gives up the claim: follow() stays without effect for this node until show() is called for
    // it again.
    note(false)->setProperty(kNodeProperty, QVariant());
}
