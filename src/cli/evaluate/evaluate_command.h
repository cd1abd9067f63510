// plate-evaluate: a localizer over annotated folders of pictures, judged against the annotations.
#pragma once

#include <string>
#include <vector>

#include "cli/common/console.h"

namespace plate::cli {

// `arguments` excludes the program name. ExitSuccess, ExitFailure (a picture or annotation could
// not be read, or the report not written) or ExitUsage.
int RunEvaluateCommand(const std::vector<std::string>& arguments, const Console& console);

std::string EvaluateUsageText();

}  // namespace plate::cli
