/*
 * Opens a keypad when a registered field is tapped and puts the accepted text into that field. The
 * register functions store a keyboard kind with a getter, validator and setter per widget, and an
 * event filter on the widget turns a mouse release into a KeypadDialog. The dialog hands its entry
 * to enterText, which checks it against the keyboard kind, then the validator, and only then
 * writes it. A refusal leaves its reason in m_lastMessage, which the dialog's submit callback
 * passes on.
 */
#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include <velk_scope/keypad_dialog.h>
#include <velk_scope/touch_keyboard_manager.h>

namespace tesk::velk_scope {

TouchKeyboardManager::TouchKeyboardManager(QObject* parent)
    : QObject(parent)
{ }

TouchKeyboardManager::~TouchKeyboardManager()
{
    // Destroyed widgets have already left the map through forget, so the pointers found here are
    // still live. Disconnecting keeps a widget that outlives the manager from calling forget on
    // it.
    for (const auto& entry : m_fields) {
        entry.first->removeEventFilter(this);
        disconnect(entry.first, nullptr, this, nullptr);
    }
}

void TouchKeyboardManager::registerPositiveDoubleKeyboard(
    QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
{
    add(widget, {KeyboardKind::PositiveDouble, std::move(getter), std::move(validator), std::move(setter)});
}

void TouchKeyboardManager::registerDoubleKeyboard(
    QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
{
    add(widget, {KeyboardKind::Double, std::move(getter), std::move(validator), std::move(setter)});
}

void TouchKeyboardManager::registerIntegerKeyboard(
    QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
{
    add(widget, {KeyboardKind::Integer, std::move(getter), std::move(validator), std::move(setter)});
}

void TouchKeyboardManager::registerStringKeyboard(
    QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
{
    add(widget, {KeyboardKind::Text, std::move(getter), std::move(validator), std::move(setter)});
}

void TouchKeyboardManager::add(QWidget* widget, Registration registration)
{
    if (!widget)
        return;
    // A second registration of a field replaces the first.
    const bool known = m_fields.count(widget) != 0;
    m_fields[widget] = std::move(registration);
    // Filter and connection belong to the widget, not to the registration, so a replacement keeps
    // both. Connecting again would call forget once per registration.
    if (!known) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, &TouchKeyboardManager::forget);
    }
}

void TouchKeyboardManager::forget(QObject* widget)
{
    // QObject emits destroyed from its own destructor, when the widget part is already gone, so
    // the pointer serves only as a key here.
    m_fields.erase(widget);
}

bool TouchKeyboardManager::isRegistered(QWidget* field) const
{
    return m_fields.count(field) != 0;
}

KeyboardKind TouchKeyboardManager::kindOf(QWidget* field) const
{
    const auto it = m_fields.find(field);
    // An unregistered field also reads as Text; isRegistered tells the two apart.
    return it == m_fields.end() ? KeyboardKind::Text : it->second.kind;
}

bool TouchKeyboardManager::enterText(QWidget* field, const QString& text)
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end()) {
        m_lastMessage = tr("This field has no keyboard.");
        return false;
    }
    // Copied: the setter may rebuild the screen and re-register or delete the field.
    const Registration registration = it->second;
    // Runs before the validator, which therefore only sees text that this kind of keyboard can
    // produce.
    if (!keyboardCanType(registration.kind, text)) {
        m_lastMessage = tr("This keyboard cannot type \"%1\".").arg(text);
        return false;
    }
    const std::string entry = text.toStdString();
    if (registration.validator && !registration.validator->isValid(entry)) {
        const QString message = QString::fromStdString(registration.validator->getMessage(entry));
        m_lastMessage = message.isEmpty() ? tr("Error: The value is not valid.") : message;
        return false;
    }
    // Cleared before the setter runs, so an accepted entry gives the dialog an empty message.
    m_lastMessage.clear();
    // A setter replaces the default write: the widget's own text is then left to it. Neither the
    // iterator nor the field is used after this call.
    if (registration.setter) {
        registration.setter(entry);
    } else if (auto* lineEdit = qobject_cast<QLineEdit*>(field)) {
        lineEdit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(field)) {
        button->setText(text);
    }
    return true;
}

QString TouchKeyboardManager::currentText(QWidget* field, const Registration& registration) const
{
    // The getter wins over the widget's text. A button without a getter starts the keypad empty,
    // although enterText can write to it.
    if (registration.getter)
        return QString::fromStdString(registration.getter());
    if (auto* lineEdit = qobject_cast<QLineEdit*>(field))
        return lineEdit->text();
    return QString();
}

KeypadDialog* TouchKeyboardManager::createKeypad(QWidget* field)
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end())
        return nullptr;
    // The keypad's parent is the window, so it can outlive the field; the QPointer then turns null
    // and submit refuses the entry.
    QPointer<QWidget> target(field);
    auto submit = [this, target](const QString& entry, QString& message) {
        if (!target) {
            message = tr("The field is gone.");
            return false;
        }
        const bool accepted = enterText(target, entry);
        message = m_lastMessage;
        return accepted;
    };
    auto* keypad = new KeypadDialog(it->second.kind, currentText(field, it->second), submit, field->window());
    // A field that asks for something its look does not say (a button that
    // opens a text keyboard) says it in its accessible description.
    keypad->setPrompt(field->accessibleDescription());
    return keypad;
}

bool TouchKeyboardManager::eventFilter(QObject* watched, QEvent* event)
{
    // While a keypad is open, further releases take the normal path, so a second one is not opened
    // on top.
    if (event->type() == QEvent::MouseButtonRelease && !m_open) {
        auto* field = qobject_cast<QWidget*>(watched);
        if (field && m_fields.count(field) && field->isEnabled()) {
            m_open = createKeypad(field);
            if (m_open) {
                m_open->setAttribute(Qt::WA_DeleteOnClose);
                m_open->open();
                // Consumes the release, so the field does not handle it as well.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tesk::velk_scope
