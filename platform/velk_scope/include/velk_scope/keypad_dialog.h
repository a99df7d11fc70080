#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include <velk_scope/keyboard_kind.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tesk::velk_scope {

// The on-screen keyboard: what it asks for (where the field says), an entry
// line, a keypad (none for text) and OK / Cancel. OK hands the entry to the submit function; a refused entry keeps
// the dialog open and shows the reason. Escape cancels as Cancel does, wherever the keyboard is.
class KeypadDialog : public QDialog
{
    Q_OBJECT

public:
    // Answers whether the entry was taken; on refusal `message` says why.
    using Submit = std::function<bool(const QString& entry, QString& message)>;

    KeypadDialog(KeyboardKind kind, const QString& initialText, Submit submit, QWidget* parent = nullptr);

    QString entry() const;
    void setEntry(const QString& text);
    QString message() const;
    // What the entry is for, above it; none is shown while it is empty.
    void setPrompt(const QString& text);

public slots:
    // The OK key.
    void confirm();

private:
    void typeKey(const QString& key);
    void addKeypad(KeyboardKind kind);

    Submit m_submit;
    KeyboardKind m_kind;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_entry = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace tesk::velk_scope
