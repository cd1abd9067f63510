// Errors that stop a localization run. Each carries the exact message that the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace plate {

class PlateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A parameter text that does not convert: "'%s' is not a valid ... value".
class ConversionError : public PlateError {
  public:
    using PlateError::PlateError;
};

// A value that no longer fits where it has to be stored: "Floating point overflow".
class OverflowError : public PlateError {
  public:
    OverflowError() : PlateError("Floating point overflow") {}
};

}  // namespace plate
