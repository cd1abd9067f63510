/*
 * Converts parameter text to integers and floating point values, and doubles back to text, under
 * number rules of its own that do not follow the process locale. Text is checked character by
 * character and refused with a ConversionError if anything is left over. StrToFloat gives extended
 * precision, which RoundToDouble narrows as a separate step with its own overflow error.
 */
#include "plate/conversions.h"

#include <locale.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plate/errors.h"

namespace plate {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void RefuseInteger(std::string_view text) {
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

[[noreturn]] void RefuseFloat(std::string_view text) {
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

// The parse must not depend on the process locale (the desktop program adopts the user's), so
// the digits are handed to the C library under a C locale of their own.
locale_t CLocale() {
    // Made once, at the first call, and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

// Leading spaces are skipped, but trailing ones are refused like any other character that is not a
// digit.
std::int32_t StrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) RefuseInteger(text);

    // 0 stands for decimal, as a prefix puts the first hex digit at index 1 or later. A sign
    // before a prefix is refused, because the decimal loop meets the prefix as a non-digit.
    std::size_t hexStart = 0;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hexStart = i + 1;
    } else if (text[i] == '0' && i + 1 < text.size() &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexStart = i + 2;
    }

    if (hexStart != 0) {
        if (hexStart == text.size()) RefuseInteger(text);
        std::uint64_t value = 0;
        for (std::size_t k = hexStart; k < text.size(); ++k) {
            const int digit = HexDigitValue(text[k]);
            if (digit < 0) RefuseInteger(text);
            value = value * 16 + static_cast<unsigned>(digit);
            // Checked after each digit, so the value is below 2^32 before the next multiplication
            // and 64 bits cannot wrap, however long the text.
            if (value > 0xFFFFFFFFu) RefuseInteger(text);
        }
        // The 32 bits are taken as they are: $FFFFFFFF gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) RefuseInteger(text);
    // The negative side reaches one further, so -2147483648 is accepted and 2147483648 refused.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) RefuseInteger(text);
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > limit) RefuseInteger(text);
    }
    // Negated in 64 bits, since 2147483648 does not fit in 32 signed bits.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

long double StrToFloat(std::string_view text, const ConversionSettings& settings) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;

    // Rebuild the number in the C library's own syntax while checking it against ours.
    std::string number;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false, separator = false;
    // A second separator ends the loop and is then refused as left-over text. Digits may be
    // missing on one side of the separator, but not on both.
    for (; i < end; ++i) {
        if (IsDigit(text[i])) {
            number += text[i];
            digits = true;
        } else if (text[i] == settings.decimalSeparator && !separator) {
            number += '.';
            separator = true;
        } else {
            break;
        }
    }
    if (!digits) RefuseFloat(text);
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) number += text[i++];
        bool exponentDigits = false;
        for (; i < end && IsDigit(text[i]); ++i) {
            number += text[i];
            exponentDigits = true;
        }
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (!exponentDigits) RefuseFloat(text);
    }
    if (i != end) RefuseFloat(text);

    // strtold_l sets errno on a range error but does not clear it on success, so an old ERANGE
    // must not remain.
    errno = 0;
    const long double value = strtold_l(number.c_str(), nullptr, CLocale());
    // Underflow gives the nearest representable value (0 or subnormal), which is kept; a value
    // beyond the extended range is refused.
    if (errno == ERANGE && std::isinf(value)) RefuseFloat(text);
    return value;
}

double RoundToDouble(long double value) {
    const double rounded = static_cast<double>(value);
    // Only a finite value that became infinite is an overflow, such as 1e400; infinities and NaN
    // pass through.
    if (std::isinf(rounded) && !std::isinf(value)) throw OverflowError();
    return rounded;
}

std::string FloatToStr(double value, const ConversionSettings& settings) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Negative zero also gives "0", without a sign.
    if (value == 0) return "0";

    char buffer[40];
    // Fifteen significant digits. The C library's decimal point may follow the process locale, but
    // only the digits are copied from this text.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);  // d.dddddddddddddde+XX
    std::string text = buffer;
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < e; ++k)
        if (IsDigit(text[k])) digits += text[k];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // Scientific form from 1e15 up and below 0.0001: 1e15 gives "1E15", with no plus sign or
    // padding in the exponent.
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += settings.decimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += '0';
        out += settings.decimalSeparator;
        // 0.00125 has exponent -3 and digits "125", so two zeros go between the separator and the
        // digits.
        out += std::string(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // 1234.5 has exponent 3 and digits "12345": four go before the separator, one after. For
        // 1500 the digits are "15", and the two trimmed zeros are put back.
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, integerDigits);
            out += settings.decimalSeparator;
            out += digits.substr(integerDigits);
        }
    }
    return out;
}

}  // namespace plate
