// The keyboards' validators: bounds asked for at every check, their order
// mended, the refusal messages with their number formats, and numbers read
// as the fields that take them read them: no number is no entry, and a
// point is the decimal point whatever the user's locale.

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/double_range_validator.h"
#include "foundation/integer_range_validator.h"
#include "foundation/string_length_validator.h"
#include "program_common/strict_entry_validator.h"
#include "support/decimal_comma_locale.h"

namespace {

using namespace tesk::velk_scope;

TEST(StringLengthValidatorTest, LengthIsCountedInUtf8Bytes)
{
    StringLengthValidator validator([] { return StringLengthValidator::Bounds{1, 10}; });
    EXPECT_FALSE(validator.isValid(""));
    EXPECT_EQ(validator.getMessage(""), "Error: The value is between 1 and 10 in length.");
    EXPECT_TRUE(validator.isValid("abcdefghij"));
    EXPECT_EQ(validator.getMessage("abcdefghij"), "");
    EXPECT_FALSE(validator.isValid("\u710a\u63a5\u710a\u63a5")) << "four characters, twelve bytes";
}

TEST(StringLengthValidatorTest, SwappedBoundsAreMended)
{
    StringLengthValidator validator([] { return StringLengthValidator::Bounds{10, 1}; });
    EXPECT_TRUE(validator.isValid("abc"));
    EXPECT_EQ(validator.getMessage(""), "Error: The value is between 1 and 10 in length.");
}

TEST(IntegerRangeValidatorTest, ValueLengthAndBounds)
{
    IntegerRangeValidator validator([] { return IntegerRangeValidator::Bounds{0, 100}; });
    struct Case
    {
        const char* text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"100", true},
        {"101", false},
        {"-0", true},
        {"0", true},
        {"-1", false},
        {"00000000001", false}, // eleven characters, although its value is 1
        {"0000000001", true},
        // No number, or not one number: the field would store 0.
        {"", false},
        {"-", false},
        {"42abc", false},
        {"abc", false},
        {"10.5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validator.isValid(c.text), c.valid);
        EXPECT_EQ(validator.getMessage(c.text).empty(), c.valid);
    }
    EXPECT_EQ(validator.getMessage("101"), "Error: The value is between 0 and 100.");
}

TEST(IntegerRangeValidatorTest, NegativeTextMayBeOneCharacterLongerAndIsJudgedByItsValue)
{
    IntegerRangeValidator validator([] { return IntegerRangeValidator::Bounds{-5, 5}; });
    EXPECT_FALSE(validator.isValid("")) << "an empty entry is no 0";
    EXPECT_EQ(validator.getMessage(""), "Error: The entry holds no number.");
    EXPECT_TRUE(validator.isValid("-0000000004"));
    EXPECT_FALSE(validator.isValid("-0000000006"));
    EXPECT_FALSE(validator.isValid("-00000000004"));

    IntegerRangeValidator wide([] { return IntegerRangeValidator::Bounds{INT32_MIN, INT32_MAX}; });
    EXPECT_TRUE(wide.isValid("-2147483648"));
    EXPECT_FALSE(wide.isValid("2147483648"));
    EXPECT_FALSE(wide.isValid("9999999999"));
}

TEST(IntegerRangeValidatorTest, BoundsAreAskedForAtEveryCheck)
{
    int maximum = 10;
    IntegerRangeValidator validator([&maximum] { return IntegerRangeValidator::Bounds{0, maximum}; });
    EXPECT_FALSE(validator.isValid("20"));
    maximum = 50;
    EXPECT_TRUE(validator.isValid("20"));
}

TEST(DoubleRangeValidatorTest, ValueAndBounds)
{
    DoubleRangeValidator validator([] { return DoubleRangeValidator::Bounds{0.5, 1000}; });
    struct Case
    {
        const char* text;
        bool valid;
    };
    const std::vector<Case> cases = {{"0.5", true}, {"1000", true}, {"0.49", false}, {"1000.01", false},
        {"  7.5", true}, {"inf", false}, {"1e3", true}, {"", false}, {".", false}, {"7.5.", false}, {"7,5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validator.isValid(c.text), c.valid);
        EXPECT_EQ(validator.getMessage(c.text).empty(), c.valid);
    }
}

TEST(DoubleRangeValidatorTest, MessageWritesFifteenSignificantDigitsInBoundOrder)
{
    DoubleRangeValidator third([] { return DoubleRangeValidator::Bounds{39, 1.0 / 3.0}; });
    EXPECT_EQ(third.getMessage("40"), "Error: The value is between 0.333333333333333 and 39.");
}

// An entry that holds no number would be stored as 0 by the field that
// takes it, so a range that holds 0 must not let it through.
TEST(DoubleRangeValidatorTest, NoNumberIsRefusedSayingSoAndNotANumberWithoutMessage)
{
    DoubleRangeValidator aroundZero([] { return DoubleRangeValidator::Bounds{-1, 1}; });
    for (const char* none : {"", "abc", "-", "."}) {
        EXPECT_FALSE(aroundZero.isValid(none)) << '"' << none << '"';
        EXPECT_NE(aroundZero.getMessage(none), "") << '"' << none << '"';
    }
    EXPECT_FALSE(aroundZero.isValid("nan"));
    EXPECT_EQ(aroundZero.getMessage("nan"), "");
}

// An entry that is no number as the field reads it is refused for what it
// is: a range message would send the user looking for a value that is
// already in range ("2,5" in a field of 0 to 10). Numbers out of range keep
// the range message.
TEST(InputValidatorMessages, AnEntryThatIsNoNumberAsTheFieldTakesItIsToldSo)
{
    DoubleRangeValidator real([] { return DoubleRangeValidator::Bounds{0, 10}; });
    IntegerRangeValidator whole([] { return IntegerRangeValidator::Bounds{0, 100}; });
    const auto strict = StrictEntryValidator::range(0, 10);
    const auto amperes = StrictEntryValidator::wholeAmperes(0, 350);
    struct Case
    {
        InputValidator& validator;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {real, "2,5", "Error: \"2,5\" is not a number: write a point before the decimals."},
        {real, "abc", "Error: \"abc\" is not a number."},
        {real, "2,5,1", "Error: \"2,5,1\" is not a number."},
        {real, "", "Error: The entry holds no number."},
        {real, "11", "Error: The value is between 0 and 10."},
        {whole, "2,5", "Error: \"2,5\" is not a whole number: the field takes no fraction."},
        {whole, "2.5", "Error: \"2.5\" is not a whole number: the field takes no fraction."},
        {whole, "abc", "Error: \"abc\" is not a whole number."},
        {whole, " ", "Error: The entry holds no number."},
        {whole, "101", "Error: The value is between 0 and 100."},
        {whole, "00000000001", "Error: The value is between 0 and 100."},
        {*strict, "2,5", "Error: \"2,5\" is not a number: write a point before the decimals."},
        {*strict, "11", "Error: The value is between 0 and 10."},
        {*amperes, "180,5", "Error: \"180,5\" is not a whole number: the field takes no fraction."},
        {*amperes, "180.5", "Error: Currents are set in whole amperes, between 0 and 350."},
        {*amperes, "180", ""},
    };
    const auto check = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(c.validator.getMessage(c.text), c.message);
            EXPECT_EQ(c.validator.isValid(c.text), std::string(c.message).empty());
        }
    };
    check();
    // Where the locale writes a decimal comma, as its users do.
    test_support::DecimalCommaLocale german;
    if (!german.active())
        GTEST_SKIP() << german.why().toStdString();
    check();
}

// The keypads write a point before the decimals and the fields read it so,
// whatever the user's locale; a German one must not make "10.5" read as 10.
TEST(InputValidatorsInADecimalCommaLocale, ReadAPointAsTheDecimalPoint)
{
    test_support::DecimalCommaLocale german;
    if (!german.active())
        GTEST_SKIP() << german.why().toStdString();
    DoubleRangeValidator upToTen([] { return DoubleRangeValidator::Bounds{0, 10}; });
    DoubleRangeValidator fromTwoAndAHalf([] { return DoubleRangeValidator::Bounds{2.5, 10}; });
    IntegerRangeValidator whole([] { return IntegerRangeValidator::Bounds{0, 100}; });
    struct Case
    {
        InputValidator& validator;
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {upToTen, "10.5", false},
        {upToTen, "9.5", true},
        {upToTen, "10,5", false},
        {fromTwoAndAHalf, "2.5", true},
        {fromTwoAndAHalf, "2.4", false},
        {whole, "42", true},
        {whole, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.validator.isValid(c.text), c.valid);
        EXPECT_EQ(c.validator.getMessage(c.text).empty(), c.valid);
    }
}

} // namespace
