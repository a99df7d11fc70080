// Script numbers are written without Qt's strings but must read exactly as
// QString::number(value, 'g', digits) wrote them: stored scripts and the
// script tests hold that text.

#include <QString>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "foundation/script_number.h"
#include "foundation/script_pose_text.h"

namespace {

std::string qtText(double value, int digits)
{
    return QString::number(value, 'g', digits).toStdString();
}

TEST(ScriptNumber, ReadsAsQtWritesIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 1e-5, 1e-4, 0.0001234567, 123456.0, 1234567.0, 1e15, 1e16,
        1e21, 1e-300, 5e-324, 1.7976931348623157e308, -1.7976931348623157e308, inf, -inf, std::nan(""), -std::nan(""),
        3.14159265358979, 3.141592653589793, 0.30000000000000004, 0.0012, 0.001, 1e-7,
        // Exactly halfway between two numbers of 6 or 15 digits: Qt rounds
        // away from zero where the standard conversion rounds to even.
        1.015625, -1.015625, 2.5, 0.5, 1234565.0, 9999995.0, 99999950.0, 1.0000005e6, 1000000000000005.0,
        -1000000000000005.0, 9999999999999995.0, 12345678901234.5, 99999999999999.5, 1.52587890625e-05};
    for (const double value : values) {
        for (const int digits : {6, 15}) {
            SCOPED_TRACE(qtText(value, 17) + " with " + std::to_string(digits) + " digits");
            EXPECT_EQ(ScriptNumber::text(value, digits), qtText(value, digits));
        }
    }
}

TEST(ScriptNumber, ReadsAsQtWritesItForManyValues)
{
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> metres(-2.0, 2.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    // Every layout: fixed and with an exponent, long and short digit runs,
    // and rounding that carries into the next power of ten.
    std::uniform_int_distribution<int> decades(-24, 20);
    for (int i = 0; i < 20000; ++i) {
        double any = 0.0;
        const std::uint64_t pattern = bits(random);
        std::memcpy(&any, &pattern, sizeof any);
        const double pose = metres(random);
        // Multiples of 2^-20 end in a 5 often enough to meet halfway values.
        const double dyadic = std::ldexp(std::round(std::ldexp(pose, 20)), -20);
        const double decade = std::pow(10.0, decades(random));
        const double scaled = pose * decade;
        const double shortRun = std::round(pose * 1e3) * decade;
        const double nines = (1.0 - std::ldexp(std::abs(pose), -50)) * decade;
        for (const double value :
            {any, pose, pose * 1e-6, dyadic, std::round(pose * 1e15) + 0.5, scaled, shortRun, nines}) {
            for (const int digits : {6, 15}) {
                ASSERT_EQ(ScriptNumber::text(value, digits), qtText(value, digits))
                    << qtText(value, 17) << " with " << digits << " digits";
            }
        }
    }
}

TEST(ScriptNumber, ListOfAnyLength)
{
    std::string text = "p = ";
    ScriptNumber::appendList(text, {0.1, -2.5, 1e-7}, 6);
    EXPECT_EQ(text, "p = {0.1,-2.5,1e-07}");
    EXPECT_EQ(ScriptNumber::text(0.1, 6), "0.1");
    text.clear();
    ScriptNumber::appendList(text, {}, 6);
    EXPECT_EQ(text, "{}");
}

// The reused texts of repeated values must never leak into a pose whose value
// changed, also when only the sign of a zero or the last bit differs.
TEST(ScriptPoseText, PosesInARowReadAsEachAlone)
{
    const std::vector<std::vector<double>> poses{{0.1, 0.2, 0.3, 3.14159265358979, 0, 0},
        {0.1, 0.2, 0.3, 3.14159265358979, 0, 0}, {0.1, 0.2, 0.30000000000000004, 3.14159265358979, -0.0, 0}, {1, 2},
        {0.1, std::nan(""), 0.3, 3.141592653589793, 0, 1e-20}, {0.1, std::nan(""), 0.3, 3.14, 0, 1e-20}};
    ScriptPoseText text;
    for (const auto& pose : poses) {
        std::string line = "x";
        text.append(line, pose);
        QStringList values;
        for (const double value : pose)
            values << QString::number(value, 'g', 15);
        EXPECT_EQ(line, "x{" + values.join(',').toStdString() + "}");
    }
}

} // namespace
