// Text <-> number conversions with the exact rules and messages of the parameter fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plate {

struct ConversionSettings {
    // The decimal separator of the user's regional settings; a field's text may use only this one.
    char decimalSeparator = '.';
};

// Leading spaces; then an optional sign and decimal digits within the signed 32-bit range, or,
// without a sign, a hexadecimal number introduced by "$", "x", "X", "0x" or "0X" that fits in
// 32 bits and is taken as the signed integer of that bit pattern. Nothing else, trailing spaces
// included. Throws ConversionError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Leading and trailing spaces; an optional sign; decimal digits with at most one decimal
// separator; an optional exponent ("E" or "e", optional sign, digits). The value is rounded to
// 80-bit extended precision. A value beyond the extended range is refused like any bad text.
// Throws ConversionError "'<text>' is not a valid floating point value".
long double StrToFloat(std::string_view text, const ConversionSettings& settings = {});

// Rounds an extended value to a double; throws OverflowError when it lies beyond the double range.
double RoundToDouble(long double value);

// General number format with at most 15 significant digits: 1 -> "1", 0.25 -> "0.25",
// 1e-7 -> "1E-7", 1.5e20 -> "1.5E20".
std::string FloatToStr(double value, const ConversionSettings& settings = {});

}  // namespace plate
