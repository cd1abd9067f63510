// The seven parameter fields of a run and lazy conversion of their texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace plate {

// The edit fields that hold the parameters, named as on the window.
enum class ParameterField { Edit1, Edit2, Edit3, Edit4, Edit5, Edit10, Edit11 };

inline constexpr ParameterField AllParameterFields[] = {
    ParameterField::Edit1, ParameterField::Edit2,  ParameterField::Edit3, ParameterField::Edit4,
    ParameterField::Edit5, ParameterField::Edit10, ParameterField::Edit11};

// "Edit1", "Edit10", ...
std::string_view FieldName(ParameterField field);
// The text a field holds when the program starts: "1.0", "10", "56", "80", "20", "20", "3".
std::string_view DefaultText(ParameterField field);
// EdgeScale, ChainMin, ChainMax, PlateWidth, PlateHeight, StdReference, GainPeak.
std::string_view ParameterName(ParameterField field);
bool IsFloatingPointField(ParameterField field);

// A value converted from its text the first time it is needed, and only then. A text that never
// gets converted cannot stop a run, so the stages ask for values at the exact moment they need
// them.
template <typename T>
class LazyValue {
  public:
    explicit LazyValue(std::function<T()> convert) : convert_(std::move(convert)) {}

    const T& get() {
        if (!value_) value_ = convert_();
        return *value_;
    }
    bool converted() const { return value_.has_value(); }

  private:
    std::function<T()> convert_;
    std::optional<T> value_;
};

using LazyInt = LazyValue<std::int32_t>;
using LazyExtended = LazyValue<long double>;

}  // namespace plate
