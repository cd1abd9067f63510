/*
 * Describes each parameter field in a single switch, from which the four lookup functions each
 * return one member. The texts are string literals, so the returned views stay valid for the whole
 * program.
 */
#include "plate/parameters.h"

namespace plate {

namespace {
struct FieldInfo {
    std::string_view name;
    std::string_view defaultText;
    std::string_view parameter;
    bool floatingPoint;
};

// Each enumerator needs its own case here; a value without one falls through to the end and yields
// empty texts and false.
constexpr FieldInfo Info(ParameterField field) {
    switch (field) {
        case ParameterField::Edit1:
            return {"Edit1", "1.0", "EdgeScale", true};
        case ParameterField::Edit2:
            return {"Edit2", "10", "ChainMin", false};
        case ParameterField::Edit3:
            return {"Edit3", "56", "ChainMax", false};
        case ParameterField::Edit4:
            return {"Edit4", "80", "PlateWidth", false};
        case ParameterField::Edit5:
            return {"Edit5", "20", "PlateHeight", false};
        case ParameterField::Edit10:
            return {"Edit10", "20", "StdReference", true};
        case ParameterField::Edit11:
            return {"Edit11", "3", "GainPeak", true};
    }
    // Also gives the function a return value for an enum value cast from an unlisted number.
    return {"", "", "", false};
}
}  // namespace

std::string_view FieldName(ParameterField field) { return Info(field).name; }
std::string_view DefaultText(ParameterField field) { return Info(field).defaultText; }
std::string_view ParameterName(ParameterField field) { return Info(field).parameter; }
bool IsFloatingPointField(ParameterField field) { return Info(field).floatingPoint; }

}  // namespace plate
