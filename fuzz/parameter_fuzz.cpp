// Fuzz target: the parameter fields' conversions. The first byte is the decimal separator, the
// rest the text. Besides crashes and sanitizer reports, it checks what must hold for any text:
// a converted integer converts back from its decimal form to itself, and a floating-point value
// printed (15 significant digits) and read back prints the same.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "plate/conversions.h"
#include "plate/errors.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << what << '\n';
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const plate::ConversionSettings settings{static_cast<char>(data[0])};
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const std::int32_t value = plate::StrToInt(text);
        if (plate::StrToInt(std::to_string(value)) != value)
            Fail("integer does not survive its decimal form: " + std::string(text));
    } catch (const plate::PlateError&) {
    }
    // A separator that can also be part of a number ("1", "-", "e", " ") makes printed texts
    // ambiguous; the conversions must still neither crash nor misbehave with it.
    const bool plainSeparator =
        std::string_view("0123456789+-eE ").find(settings.decimalSeparator) ==
            std::string_view::npos &&
        settings.decimalSeparator != '\0';
    try {
        const double value = plate::RoundToDouble(plate::StrToFloat(text, settings));
        const std::string printed = plate::FloatToStr(value, settings);
        if (!plainSeparator) return 0;
        const std::string again =
            plate::FloatToStr(plate::RoundToDouble(plate::StrToFloat(printed, settings)), settings);
        if (again != printed) Fail("'" + printed + "' reads back as '" + again + "'");
    } catch (const plate::PlateError&) {
    }
    return 0;
}
