/*
 * Shows a modal dialog for one text or number, with a grid of on-screen keys for the number kinds.
 * Each digit or sign key goes through typeKey, which adds it only if the resulting text suits the
 * keyboard kind. OK and Return lead to confirm, which offers the text to the submit callback and
 * accepts the dialog unless the callback refuses. The outer layout and the entry field must exist
 * before addKeypad runs, as it uses both.
 */
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <velk_scope/keypad_dialog.h>

namespace tesk::velk_scope {

KeypadDialog::KeypadDialog(KeyboardKind kind, const QString& initialText, Submit submit, QWidget* parent)
    : QDialog(parent)
    , m_submit(std::move(submit))
    , m_kind(kind)
{
    setObjectName(QStringLiteral("KeypadDialog"));
    setWindowTitle(kind == KeyboardKind::Text ? tr("Keyboard") : tr("Keypad"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lbl_prompt"));
    m_prompt->setWordWrap(true);
    // Hidden until setPrompt gives it a text, so an unused prompt takes no room in the layout.
    m_prompt->hide();
    layout->addWidget(m_prompt);
    m_entry = new QLineEdit(initialText, this);
    m_entry->setObjectName(QStringLiteral("le_entry"));
    layout->addWidget(m_entry);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbl_message"));
    m_message->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    // Called at this point so that the grid lands between the message and the Cancel and OK row;
    // layout order follows the order of the calls.
    if (kind != KeyboardKind::Text)
        addKeypad(kind);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pbn_cancel"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("pbn_ok"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &KeypadDialog::confirm);
    connect(m_entry, &QLineEdit::returnPressed, this, &KeypadDialog::confirm);

    // Escape cancels the keypad wherever the keyboard is: the window below,
    // which the keypad blocks, may well have it (a click there, a window
    // manager that does not move it), and would drop the key, so that only
    // Cancel closed the keypad. The keypad alone is not blocked: no other
    // window's Escape (the host's Stop) can take the key meanwhile.
    new QShortcut(QKeySequence::Cancel, this, this, &QDialog::reject, Qt::ApplicationShortcut);
}

void KeypadDialog::addKeypad(KeyboardKind kind)
{
    auto* grid = new QGridLayout;
    QStringList keys
        = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0")};
    // An integer has no point and a positive number no minus sign, so those keys are left out. A
    // Double keypad has both and so twelve keys before backspace.
    if (kind != KeyboardKind::Integer)
        keys << QStringLiteral(".");
    if (kind != KeyboardKind::PositiveDouble)
        keys << QStringLiteral("-");
    int position = 0;
    for (const QString& key : keys) {
        auto* button = new QPushButton(key, this);
        // The point and the minus sign get words in the object name; digits are used as they are,
        // as in pbn_key_7.
        button->setObjectName(QStringLiteral("pbn_key_")
            + (key == QLatin1String(".")        ? QStringLiteral("point")
                    : key == QLatin1String("-") ? QStringLiteral("minus")
                                                : key));
        // Buttons in a QDialog are auto-default unless told otherwise, so a key that has the focus
        // would take Return away from OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, key] { typeKey(key); });
        // Fills rows of three from the top left: "0" is position 9, so row 3, column 0. Backspace
        // follows the last key, at row 4, column 0 for a Double and row 3, column 2 for the other
        // two number kinds.
        grid->addWidget(button, position / 3, position % 3);
        ++position;
    }
    auto* backspace = new QPushButton(QStringLiteral("\u232B"), this);
    backspace->setObjectName(QStringLiteral("pbn_key_backspace"));
    backspace->setAutoDefault(false);
    connect(backspace, &QPushButton::clicked, this, [this] { m_entry->backspace(); });
    grid->addWidget(backspace, position / 3, position % 3);
    // The cast holds because the constructor installs a QVBoxLayout before it calls this method.
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

// The key is appended at the end, wherever the cursor is, and the whole candidate is tested. So
// "-" is accepted in an empty field but not after "5", and a second "." is ignored.
void KeypadDialog::typeKey(const QString& key)
{
    const QString candidate = m_entry->text() + key;
    // The keypad types only what the field's keyboard kind allows.
    if (keyboardCanType(m_kind, candidate))
        m_entry->setText(candidate);
}

QString KeypadDialog::entry() const
{
    return m_entry->text();
}

void KeypadDialog::setEntry(const QString& text)
{
    m_entry->setText(text);
}

QString KeypadDialog::message() const
{
    return m_message->text();
}

void KeypadDialog::setPrompt(const QString& text)
{
    m_prompt->setText(text);
    // An empty text hides the label again instead of leaving a blank line.
    m_prompt->setVisible(!text.isEmpty());
}

void KeypadDialog::confirm()
{
    QString reason;
    // The callback fills in reason when it refuses; the dialog then stays open with the entry
    // untouched, so the user can correct it. Without a callback any entry is accepted.
    if (m_submit && !m_submit(m_entry->text(), reason)) {
        m_message->setText(reason);
        return;
    }
    m_message->clear();
    accept();
}

} // namespace tesk::velk_scope
