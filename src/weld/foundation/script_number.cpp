#include "foundation/script_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <QString>

namespace {

std::uint64_t powerOf(std::uint64_t base, int exponent)
{
    std::uint64_t result = 1;
    while (exponent-- > 0)
        result *= base;
    return result;
}

// Whether |value| lies exactly halfway between two numbers of `digits`
// significant digits. The standard conversion rounds such a value to the even
// neighbour, the script's (Qt's) away from zero. With |value| = m * 2^b, m odd,
// a halfway value is (n + 1/2) * 10^k with n of `digits` digits, which forces
// k = b + 1 and 2 |value| / 10^k = m / 5^k (or m * 5^-k) odd and in
// (2 * 10^(digits-1), 2 * 10^digits).
bool isHalfway(double value, int digits)
{
    // |value| = mantissa * 2^binaryExponent, read from the bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52U) & 0x7FFU);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52U) - 1);
    int binaryExponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t(1) << 52U;
        binaryExponent = biased - 1075;
    }
    const int trailingZeros = __builtin_ctzll(mantissa);
    mantissa >>= trailingZeros;
    binaryExponent += trailingZeros;
    const int k = binaryExponent + 1;
    static const std::array<std::uint64_t, 18> powersOfTen = [] {
        std::array<std::uint64_t, 18> powers{};
        for (int i = 0; i < 18; ++i)
            powers[i] = powerOf(10, i);
        return powers;
    }();
    const std::uint64_t lower = 2 * powersOfTen[digits - 1];
    const std::uint64_t upper = 2 * powersOfTen[digits];
    std::uint64_t twice = mantissa;
    if (k > 0) {
        if (k > 22) // 5^23 exceeds every mantissa
            return false;
        const std::uint64_t divisor = powerOf(5, k);
        if (mantissa % divisor != 0)
            return false;
        twice = mantissa / divisor;
    } else {
        for (int i = 0; i < -k; ++i) {
            if (twice >= upper)
                return false;
            twice *= 5;
        }
    }
    return twice > lower && twice < upper;
}

} // namespace

void ScriptNumber::append(std::string& text, double value, int digits)
{
    if (std::isnan(value)) {
        text += "nan";
        return;
    }
    if (value == 0.0) {
        text += '0'; // negative zero too
        return;
    }
    if (std::isfinite(value) && isHalfway(value, digits))
        value = std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value));
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    text.append(buffer, result.ptr);
}

std::string ScriptNumber::text(double value, int digits)
{
    std::string text;
    append(text, value, digits);
    return text;
}

QString ScriptNumber::qText(double value, int digits)
{
    const std::string digitsText = text(value, digits);
    return QString::fromLatin1(digitsText.data(), static_cast<int>(digitsText.size()));
}

void ScriptNumber::appendList(std::string& text, const std::vector<double>& values, int digits)
{
    text += '{';
    appendJoined(text, values, digits);
    text += '}';
}

void ScriptNumber::appendJoined(std::string& text, const std::vector<double>& values, int digits)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ',';
        append(text, values[i], digits);
    }
}

QString ScriptNumber::qJoined(const std::vector<double>& values, int digits)
{
    std::string joined;
    appendJoined(joined, values, digits);
    return QString::fromLatin1(joined.data(), static_cast<int>(joined.size()));
}
