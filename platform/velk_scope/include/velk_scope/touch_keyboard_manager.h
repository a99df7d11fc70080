#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

#include <velk_scope/keyboard_kind.h>
#include <velk_scope/keyboard_manager.h>

class QWidget;

namespace tesk::velk_scope {

class KeypadDialog;

// The reference host's keyboard manager. Touching a registered field opens a
// KeypadDialog; its entry goes through enterText(), the one path by which any
// entry reaches a field: the keyboard kind must be able to type it, the
// validator must accept it, then the setter gets it (with no setter, a line
// edit or button shows it as its text). Tests drive fields with enterText().
class TouchKeyboardManager : public QObject, public KeyboardManager
{
    Q_OBJECT

public:
    explicit TouchKeyboardManager(QObject* parent = nullptr);
    ~TouchKeyboardManager() override;

    void registerPositiveDoubleKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter) override;
    void registerDoubleKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter) override;
    void registerIntegerKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter) override;
    void registerStringKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter) override;

    // Enters `text` into `field` as if typed on its keyboard and confirmed.
    // True when it was accepted; otherwise lastMessage() says why.
    bool enterText(QWidget* field, const QString& text);
    // Why the last entry was refused; empty after an accepted one.
    QString lastMessage() const { return m_lastMessage; }

    bool isRegistered(QWidget* field) const;
    // The kind a field is registered for; Text for an unknown field.
    KeyboardKind kindOf(QWidget* field) const;
    // The keyboard for `field`, not shown yet (the caller shows or exec()s it
    // and owns it), headed by the field's accessible description where it
    // has one; null for an unknown field.
    KeypadDialog* createKeypad(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registration
    {
        KeyboardKind kind;
        TextGetter getter;
        std::shared_ptr<InputValidator> validator;
        TextSetter setter;
    };

    void add(QWidget* widget, Registration registration);
    void forget(QObject* widget);
    QString currentText(QWidget* field, const Registration& registration) const;

    std::map<QObject*, Registration> m_fields;
    QString m_lastMessage;
    QPointer<KeypadDialog> m_open;
};

} // namespace tesk::velk_scope
