// The keyboards' validators: bounds asked for at every check, their order
// mended, and the refusal messages with their number formats.

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/double_range_validator.h"
#include "foundation/integer_range_validator.h"
#include "foundation/string_length_validator.h"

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
        {"100", true}, {"101", false}, {"-0", true}, {"0", true}, {"-1", false},
        {"00000000001", false}, // eleven characters, although its value is 1
        {"0000000001", true}, {"42abc", true}, {"abc", true}, // reads as 0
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
    EXPECT_TRUE(validator.isValid(""));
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
        {"  7.5", true}, {"inf", false}, {"1e3", true}};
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

TEST(DoubleRangeValidatorTest, LettersReadAsZeroAndNotANumberIsRefusedWithoutMessage)
{
    DoubleRangeValidator aroundZero([] { return DoubleRangeValidator::Bounds{-1, 1}; });
    EXPECT_TRUE(aroundZero.isValid("abc"));
    EXPECT_FALSE(aroundZero.isValid("nan"));
    EXPECT_EQ(aroundZero.getMessage("nan"), "");

    DoubleRangeValidator positive([] { return DoubleRangeValidator::Bounds{0.5, 10}; });
    EXPECT_FALSE(positive.isValid("abc"));
}

} // namespace
