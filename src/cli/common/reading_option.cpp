/*
 * Takes the reading options that two programs share out of an argument list, one per call, and
 * checks their combination once all are in. A caller tries TakeReadingOption first and parses the
 * argument itself when that returns false.
 */
#include "cli/common/reading_option.h"

#include "cli/common/named_option.h"
#include "cli/common/options.h"

namespace plate::cli {

bool TakeReadingOption(const std::vector<std::string>& arguments, std::size_t& index,
                       localize::ReadingOptions& reading) {
    const std::string& argument = arguments[index];
    if (argument == "--as-plate") {
        reading.asPlate = true;
        return true;
    }
    if (argument.rfind("--", 0) != 0) return false;
    // Reads the name only: `index` moves when the value is asked for.
    NamedOption named(arguments, index);
    const std::string& name = named.name();
    if (name == "read") {
        const std::string answer = named.value();
        if (answer != "yes" && answer != "no")
            throw UsageError("--read is yes or no, not '" + answer + "'");
        reading.read = answer == "yes";
    } else if (name == "model") {
        reading.model = named.value();
        if (reading.model.empty()) throw UsageError("--model needs a path");
    } else if (name == "region") {
        reading.region = named.value();
    } else {
        // No value was asked for, so `index` still stands on this argument and the caller can
        // parse it afresh.
        return false;
    }
    return true;
}

void CheckReadingOptions(const localize::ReadingOptions& reading) {
    // Checked after the whole list is taken, since --region may come before --read=no.
    if (!reading.region.empty() && !reading.read)
        throw UsageError("--region chooses among readings, but --read=no reads none");
}

}  // namespace plate::cli
