// The reference host's keyboards: one path (kind, validator, setter) for an
// entry typed on the keypad and for one entered by a test.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <velk_scope/keypad_dialog.h>
#include <velk_scope/touch_keyboard_manager.h>

#include "support/window_system_key.h"

namespace velk_scope_test {
namespace {

using namespace tesk::velk_scope;

// Accepts what lies in [low, high] by its leading number, like a range validator.
class RangeValidator : public InputValidator
{
public:
    // Both limits are part of the range: with -55 and 55, the entry "55" is accepted and "56" is
    // not.
    RangeValidator(double low, double high)
        : m_low(low)
        , m_high(high)
    { }
    // strtod gives 0 for text without a number, so "abc" would pass a range that includes 0.
    // Refusing such text is left to the keyboard's kind, which is checked first.
    bool isValid(std::string text) override
    {
        const double value = std::strtod(text.c_str(), nullptr);
        return value >= m_low && value <= m_high;
    }
    // An empty message stands for a valid text. The limits are printed without fractions, which
    // suits the whole numbers used in these tests.
    std::string getMessage(std::string text) override
    {
        return isValid(text)
            ? std::string()
            : "Error: The value is between " + std::to_string(int(m_low)) + " and " + std::to_string(int(m_high)) + ".";
    }

private:
    double m_low;
    double m_high;
};

class TouchKeyboardManagerTest : public ::testing::Test
{
protected:
    TouchKeyboardManager keyboards;
    // Declared after the manager and so destroyed before it: the fields are deleted while the
    // manager they are registered with still exists.
    QWidget screen;
    // Owned by the screen as its child, so no test deletes it. Its text "1" is what the tests look
    // for when an entry must not have reached the field.
    QLineEdit* field = new QLineEdit(QStringLiteral("1"), &screen);
};

TEST_F(TouchKeyboardManagerTest, EntryIsCheckedByKindThenValidatorThenGoesToTheSetter)
{
    std::vector<std::string> received;
    keyboards.registerIntegerKeyboard(field, nullptr, std::make_shared<RangeValidator>(-55, 55),
        [&received](std::string text) { received.push_back(text); });
    struct Case
    {
        const char* entry;
        bool accepted;
        const char* message;
    };
    // "2.5" lies within -55 to 55, so its refusal can only come from the integer kind, while "56"
    // is a proper integer that only the validator refuses. The two messages show which check
    // spoke.
    const std::vector<Case> cases = {
        {"-3", true, ""},
        {"55", true, ""},
        {"56", false, "Error: The value is between -55 and 55."},
        {"2.5", false, "This keyboard cannot type \"2.5\"."},
        {"abc", false, "This keyboard cannot type \"abc\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(keyboards.enterText(field, QString::fromLatin1(c.entry)), c.accepted);
        EXPECT_EQ(keyboards.lastMessage(), QString::fromLatin1(c.message));
    }
    // The setter sees accepted entries only, in the order they were entered.
    EXPECT_EQ(received, (std::vector<std::string>{"-3", "55"}));
    EXPECT_EQ(field->text(), "1") << "with a setter the field's text is the setter's business";
}

TEST_F(TouchKeyboardManagerTest, WithoutSetterAnAcceptedEntryBecomesTheFieldTextAndFiresItsSlot)
{
    keyboards.registerPositiveDoubleKeyboard(field, nullptr, std::make_shared<RangeValidator>(0, 10), nullptr);
    QStringList changes;
    // Records each change of the text, so a refused entry that was written to the field and then
    // taken back would show here too.
    QObject::connect(field, &QLineEdit::textChanged, [&changes](const QString& text) { changes << text; });

    EXPECT_TRUE(keyboards.enterText(field, "2.5"));
    EXPECT_FALSE(keyboards.enterText(field, "11"));
    EXPECT_FALSE(keyboards.enterText(field, "-1")) << "the positive keypad has no minus";
    EXPECT_EQ(field->text(), "2.5");
    EXPECT_EQ(changes, QStringList{"2.5"});
}

TEST_F(TouchKeyboardManagerTest, TextKeyboardWithoutValidatorTakesAnything)
{
    auto* button = new QPushButton(QStringLiteral("Rename"), &screen);
    std::string renamed;
    // The function returning "Type_1" supplies a current text, since a button has no entry of its
    // own. The entered text replaces it whole and is not joined to it.
    keyboards.registerStringKeyboard(
        button, [] { return std::string("Type_1"); }, nullptr, [&renamed](std::string text) { renamed = text; });
    EXPECT_TRUE(keyboards.enterText(button, QStringLiteral("MIG 2")));
    EXPECT_EQ(renamed, "MIG 2");
}

TEST_F(TouchKeyboardManagerTest, UnknownOrDestroyedFieldRefusesEntries)
{
    // Each test has its own manager, and this one has not registered the field yet.
    EXPECT_FALSE(keyboards.enterText(field, "1"));
    auto* shortLived = new QLineEdit(&screen);
    keyboards.registerDoubleKeyboard(shortLived, nullptr, nullptr, nullptr);
    ASSERT_TRUE(keyboards.isRegistered(shortLived));
    delete shortLived;
    // The pointer dangles here and serves only as a key to look up; the manager must have dropped
    // the entry when the widget was destroyed.
    EXPECT_FALSE(keyboards.isRegistered(shortLived));
}

TEST_F(TouchKeyboardManagerTest, KeypadShowsTheRefusalAndStaysOpenThenAcceptsThroughTheSamePath)
{
    keyboards.registerPositiveDoubleKeyboard(field, nullptr, std::make_shared<RangeValidator>(0, 10), nullptr);
    // The test owns the keypad and drives it without an event loop. It is deleted at the end of
    // the body, before the screen.
    std::unique_ptr<KeypadDialog> keypad(keyboards.createKeypad(field));
    ASSERT_TRUE(keypad);
    EXPECT_EQ(keypad->entry(), "1") << "opens with the field's text";

    keypad->setEntry("12");
    keypad->findChild<QPushButton*>("pbn_ok")->click();
    // Rejected is also the result of a dialog that has not finished, so this says that the refused
    // entry did not accept it; the message and the field's text show the rest.
    EXPECT_EQ(keypad->result(), QDialog::Rejected);
    EXPECT_EQ(keypad->message(), "Error: The value is between 0 and 10.");
    EXPECT_EQ(field->text(), "1");

    // Empties the entry line first, as the refused "12" is still in it and the keys are meant to
    // type 7.5 from nothing.
    keypad->setEntry(QString());
    for (const char* key : {"pbn_key_7", "pbn_key_point", "pbn_key_5"})
        keypad->findChild<QPushButton*>(key)->click();
    EXPECT_EQ(keypad->findChild<QPushButton*>("pbn_key_minus"), nullptr);
    keypad->findChild<QPushButton*>("pbn_ok")->click();
    EXPECT_EQ(keypad->result(), QDialog::Accepted);
    EXPECT_EQ(field->text(), "7.5");
}

// A keypad says what it asks for where its field says it (a button that
// renames something shows no field of its own); none is shown otherwise.
TEST_F(TouchKeyboardManagerTest, KeypadIsHeadedByWhatItsFieldAsksFor)
{
    auto* rename = new QPushButton(QStringLiteral("Rename"), &screen);
    // The prompt is taken from the widget's accessible description; the line edit below has none,
    // and its keypad shows no prompt.
    rename->setAccessibleDescription(QStringLiteral("New name of the machine:"));
    keyboards.registerStringKeyboard(
        rename, [] { return std::string("Type_1"); }, nullptr, nullptr);
    keyboards.registerDoubleKeyboard(field, nullptr, nullptr, nullptr);
    struct Case
    {
        QWidget* field;
        QString prompt;
    };
    for (const Case& c : {Case{rename, QStringLiteral("New name of the machine:")}, Case{field, QString()}}) {
        std::unique_ptr<KeypadDialog> keypad(keyboards.createKeypad(c.field));
        ASSERT_TRUE(keypad);
        // Child widgets report themselves visible only once their window is shown, so without this
        // the list below would stay empty for both cases.
        keypad->show();
        // The one label above the entry line, beside the refusal's.
        QStringList shown;
        for (const QLabel* label : keypad->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                shown << label->text();
        EXPECT_EQ(shown, c.prompt.isEmpty() ? QStringList() : QStringList{c.prompt});
    }
}

TEST_F(TouchKeyboardManagerTest, TouchingARegisteredFieldOpensItsKeypadOnce)
{
    keyboards.registerDoubleKeyboard(field, nullptr, nullptr, nullptr);
    auto* plain = new QLineEdit(&screen);
    screen.show();
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(screen.findChild<KeypadDialog*>(), nullptr);

    QTest::mouseClick(field, Qt::LeftButton);
    // The second touch must find the open keypad and not add another, which the count below
    // checks.
    QTest::mouseClick(field, Qt::LeftButton);
    const auto keypads = screen.findChildren<KeypadDialog*>();
    ASSERT_EQ(keypads.size(), 1);
    EXPECT_TRUE(keypads.front()->isVisible());
    keypads.front()->setEntry("-4.5");
    keypads.front()->confirm();
    EXPECT_EQ(field->text(), "-4.5");
}

// Escape cancels the keypad wherever the keyboard is: in the keypad, or in
// the screen below it, which the keypad blocks (the keypad opens without
// taking the keyboard from it). Also after a refused entry, which keeps the
// keypad open. Before, an Escape in the screen below was dropped, and only
// Cancel closed the keypad.
TEST_F(TouchKeyboardManagerTest, EscapeClosesTheKeypadWhereverTheKeyboardIs)
{
    keyboards.registerPositiveDoubleKeyboard(field, nullptr, std::make_shared<RangeValidator>(0, 10), nullptr);
    screen.show();
    // Both rounds use the same screen and field, so the second needs the first keypad to be gone:
    // findChild() could otherwise return the old one.
    for (const char* where : {"the keypad", "the screen below"}) {
        SCOPED_TRACE(where);
        // The screen must hold the keyboard before the field is touched, or the case of a key
        // pressed in the screen below would not be the one tested.
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        QTest::mouseClick(field, Qt::LeftButton);
        // A QPointer turns null when its object is deleted, so the checks after Escape can ask
        // about a keypad that may no longer exist.
        QPointer<KeypadDialog> keypad = screen.findChild<KeypadDialog*>();
        ASSERT_TRUE(keypad && keypad->isVisible());
        keypad->setEntry("12");
        keypad->findChild<QPushButton*>("pbn_ok")->click();
        ASSERT_TRUE(keypad->isVisible()) << "a refused entry keeps the keypad open";
        QWidget* keyboard = std::string(where) == "the keypad" ? static_cast<QWidget*>(keypad) : &screen;
        // The key is given to the window and not to a widget, so it meets the blocking by the open
        // keypad as a real key press would.
        test_support::pressAsTheWindowSystem(keyboard->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(keypad && keypad->isVisible());
        EXPECT_EQ(field->text(), "1");
        // Objects given to deleteLater() go only when an event loop handles the request. None runs
        // here, so the pending deletions are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(keypad.isNull()) << "a closed keypad is gone";
    }
}

} // namespace
} // namespace velk_scope_test
