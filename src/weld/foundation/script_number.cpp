#include "foundation/script_number.h"

#include <QLocale>
#include <QString>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// `significant` (its digits without trailing zeros) times 10^(exponent + 1 -
// its length), laid out as the general format lays out a number of at most
// `digits` significant digits; built in place and appended once.
void appendLaidOut(std::string& text, bool negative, const char* significant, int count, int exponent, int digits)
{
    char out[48];
    char* at = out;
    const auto copy = [&at](const char* from, int n) {
        std::memcpy(at, from, static_cast<std::size_t>(n));
        at += n;
    };
    if (negative)
        *at++ = '-';
    if (exponent < -4 || exponent >= digits) {
        *at++ = significant[0];
        if (count > 1) {
            *at++ = '.';
            copy(significant + 1, count - 1);
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *at++ = '0';
        at = std::to_chars(at, out + sizeof out, magnitude).ptr;
    } else if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *at++ = '0';
        copy(significant, count);
    } else if (count <= exponent + 1) {
        copy(significant, count);
        for (int i = count; i < exponent + 1; ++i)
            *at++ = '0';
    } else {
        copy(significant, exponent + 1);
        *at++ = '.';
        copy(significant + exponent + 1, count - exponent - 1);
    }
    text.append(out, static_cast<std::size_t>(at - out));
}

// Rounds |value| = m * 2^q to `digits` digits in integer arithmetic:
// m * 5^s * 2^(q+s) = |value| * 10^s is exact in 128 bits for the scales a
// pose has, and so is the remainder that decides the rounding, halfway
// values away from zero. A pose writes thousands of numbers; this is
// several times quicker than the general conversion. False where the value
// lies outside that range (tiny, huge or subnormal).
bool appendRoundedExactly(std::string& text, double value, int digits)
{
    __extension__ using Wide = unsigned __int128;
    constexpr int kMostScale = 27; // 5^27 < 2^63
    static const auto powersOfFive = [] {
        std::array<std::uint64_t, kMostScale + 1> powers{};
        for (int i = 0; i <= kMostScale; ++i)
            powers[i] = powerOf(5, i);
        return powers;
    }();
    static const auto powersOfTen = [] {
        std::array<std::uint64_t, 16> powers{};
        for (int i = 0; i < 16; ++i)
            powers[i] = powerOf(10, i);
        return powers;
    }();
    if (!std::isnormal(value) || digits > 15)
        return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52U) & 0x7FFU);
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52U) - 1)) | (std::uint64_t(1) << 52U);
    const int binaryExponent = biased - 1075;
    // 2^(biased - 1023) <= |value|: the decimal exponent is this or one more.
    const int lowest = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398120));
    for (int exponent = lowest; exponent <= lowest + 1; ++exponent) {
        const int scale = digits - 1 - exponent;
        if (scale < 0 || scale > kMostScale)
            return false;
        const Wide scaled = Wide(mantissa) * powersOfFive[scale];
        const int shift = -(binaryExponent + scale);
        if (shift <= 0 || shift >= 127)
            return false;
        Wide rounded = scaled >> shift;
        const Wide rest = scaled - (rounded << shift);
        if (rest >= (Wide(1) << (shift - 1)))
            ++rounded;
        if (rounded >= powersOfTen[digits])
            continue; // the exponent is one more, or rounding carried into it
        char significant[24];
        int count = static_cast<int>(
            std::to_chars(significant, significant + sizeof significant, static_cast<std::uint64_t>(rounded)).ptr
            - significant);
        while (count > 1 && significant[count - 1] == '0')
            --count;
        appendLaidOut(text, value < 0, significant, count, exponent, digits);
        return true;
    }
    return false;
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
    if (appendRoundedExactly(text, value, digits))
        return;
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

std::string ScriptNumber::shortestText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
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
