// The reading options as both programs parse them (--read, --model, --region, --as-plate): one
// parser, so the same values are taken and the same messages given by plate-localize and
// plate-evaluate.
#include "cli/common/reading_option.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/common/options.h"
#include "cli/evaluate/evaluate_command.h"

namespace plate::cli {
namespace {

struct Taken {
    localize::ReadingOptions reading;
    std::vector<std::string> others;  // the arguments it did not take
};

// Every argument offered to the parser in turn, as the programs' loops do.
Taken Take(const std::vector<std::string>& arguments) {
    Taken taken;
    taken.reading.read = true;  // both programs' default
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (!TakeReadingOption(arguments, i, taken.reading)) taken.others.push_back(arguments[i]);
    CheckReadingOptions(taken.reading);
    return taken;
}

TEST(ReadingOption, TakesItsOwnAndLeavesTheRest) {
    struct Case {
        std::vector<std::string> arguments;
        bool read, asPlate;
        std::string model, region;
        std::vector<std::string> others;
    };
    const Case cases[] = {
        {{}, true, false, "", "", {}},
        {{"--read=no"}, false, false, "", "", {}},
        {{"--read=no", "--read", "yes"}, true, false, "", "", {}},
        {{"--model=m.onnx", "a.jpg"}, true, false, "m.onnx", "", {"a.jpg"}},
        // A value given as the next argument is taken whatever it is.
        {{"--model", "--odd.onnx"}, true, false, "--odd.onnx", "", {}},
        {{"--region=eu", "--region", "us"}, true, false, "", "us", {}},
        {{"--region="}, true, false, "", "", {}},
        {{"--as-plate", "--read=no"}, false, true, "", "", {}},
        // Not theirs: other options, inputs, a flag written with a value.
        {{"--as-plate=yes", "--reading=yes", "-r", "--", "x.png", "--jobs=2"},
         true,
         false,
         "",
         "",
         {"--as-plate=yes", "--reading=yes", "-r", "--", "x.png", "--jobs=2"}},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments[0];
        const Taken taken = Take(c.arguments);
        EXPECT_EQ(taken.reading.read, c.read) << name;
        EXPECT_EQ(taken.reading.asPlate, c.asPlate) << name;
        EXPECT_EQ(taken.reading.model, c.model) << name;
        EXPECT_EQ(taken.reading.region, c.region) << name;
        EXPECT_EQ(taken.others, c.others) << name;
    }
}

// Each bad value's message, from the parser and from both programs alike. The input comes first,
// so that a missing value is missing in the programs too.
TEST(ReadingOption, BadValuesSayWhatIsWrongInBothPrograms) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--read=maybe"}, "--read is yes or no, not 'maybe'"},
        {{"--read=YES"}, "--read is yes or no, not 'YES'"},
        {{"--read="}, "--read is yes or no, not ''"},
        {{"--read"}, "--read needs a value"},
        {{"--model="}, "--model needs a path"},
        {{"--model"}, "--model needs a value"},
        {{"--region"}, "--region needs a value"},
        {{"--read=no", "--region=us"}, "--region chooses among readings, but --read=no reads none"},
    };
    for (const Case& c : cases) {
        try {
            Take(c.arguments);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const UsageError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        std::vector<std::string> arguments = {"a.jpg"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        try {
            ParseArguments(arguments, 1);
            ADD_FAILURE() << c.message << ": plate-localize accepted";
        } catch (const UsageError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        std::ostringstream out, err;
        EXPECT_EQ(RunEvaluateCommand(arguments, Console{out, err, false, 1}), ExitUsage)
            << c.message;
        EXPECT_TRUE(err.str().starts_with("plate-evaluate: " + std::string(c.message) + "\n"))
            << err.str();
    }
}

TEST(ReadingOption, BothUsageTextsListThem) {
    for (const std::string_view name : ReadingOptionNames) {
        EXPECT_NE(UsageText().find(name), std::string::npos) << name;
        EXPECT_NE(EvaluateUsageText().find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace plate::cli
