// Parsing the command line: parameter texts verbatim, outputs, jobs, and usage errors.
#include "cli/common/options.h"

#include <gtest/gtest.h>

#include "cli/localize/output_names.h"

namespace plate::cli {
namespace {

TEST(Options, DefaultsAreTheWindowsTexts) {
    // The second argument is the job count to fall back on when the line has no --jobs, so the 6
    // passed here comes back as jobs.
    const Options options = ParseArguments({"a.png"}, 6);
    const std::pair<ParameterField, const char*> defaults[] = {
        {ParameterField::Edit1, "1.0"}, {ParameterField::Edit2, "10"},
        {ParameterField::Edit3, "56"},  {ParameterField::Edit4, "80"},
        {ParameterField::Edit5, "20"},  {ParameterField::Edit10, "20"},
        {ParameterField::Edit11, "3"}};
    for (const auto& [field, text] : defaults) EXPECT_EQ(options.text(field), text);
    EXPECT_EQ(options.jobs, 6u);
    EXPECT_EQ(options.inputs, std::vector<std::string>{"a.png"});
    // A path that was not given tests as false. It can't be confused with an empty one, since
    // "--result=" and "--dump-stages=" are usage errors.
    EXPECT_FALSE(options.resultPath);
    EXPECT_FALSE(options.dumpDirectory);
    EXPECT_FALSE(options.fullDecode);
    EXPECT_EQ(options.conversion.decimalSeparator, '.');
}

// Of the three defaults checked, only "1.0" contains a separator, so only it changes, to "1,0";
// "20" and "3" stay as they are.
TEST(Options, DefaultTextsFollowTheDecimalSeparatorGivenTextsDoNot) {
    const Options comma = ParseArguments({"--decimal-separator=,", "a.png"}, 1);
    EXPECT_EQ(comma.text(ParameterField::Edit1), "1,0");
    EXPECT_EQ(comma.text(ParameterField::Edit10), "20");
    EXPECT_EQ(comma.text(ParameterField::Edit11), "3");
    // The order of the options does not matter.
    const Options given = ParseArguments({"--edge-scale=2.5", "--decimal-separator=,", "a.png"}, 1);
    // The typed dot survives although the separator is a comma: only default texts are rewritten,
    // never what the user gave.
    EXPECT_EQ(given.text(ParameterField::Edit1), "2.5");
}

// Parsing neither trims these texts nor checks that they are numbers, so an empty value,
// surrounding blanks and "$FF" all come through unchanged.
TEST(Options, ParameterTextsArePassedAsTyped) {
    struct Case {
        std::vector<std::string> arguments;
        ParameterField field;
        std::string text;
    };
    // The name ends at the first "=", so "--edge-scale=a=b" gives "a=b". Without "=", the next
    // argument is the value even if it looks like an option, as "-2" and "--result" do. When an
    // option is repeated the last value wins: 1, then 2, gives 2.
    const Case cases[] = {
        {{"--gain-peak="}, ParameterField::Edit11, ""},
        {{"--plate-width=-8"}, ParameterField::Edit4, "-8"},
        {{"--std-reference= 20 "}, ParameterField::Edit10, " 20 "},
        {{"--chain-min=10 "}, ParameterField::Edit2, "10 "},
        {{"--edge-scale=a=b"}, ParameterField::Edit1, "a=b"},
        {{"--chain-max=$FF"}, ParameterField::Edit3, "$FF"},
        {{"--plate-height", "-2"}, ParameterField::Edit5, "-2"},
        {{"--edge-scale", "--result"}, ParameterField::Edit1, "--result"},
        {{"--plate-width=1", "--plate-width=2"}, ParameterField::Edit4, "2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // A picture is required, or parsing would fail with "no image given". It also shows that
        // the value was consumed: were "--result" read as an option, it would take in.jpg as its
        // path and leave inputs empty.
        arguments.push_back("in.jpg");
        const Options options = ParseArguments(arguments, 1);
        EXPECT_EQ(options.text(c.field), c.text) << c.arguments[0];
        EXPECT_EQ(options.inputs, std::vector<std::string>{"in.jpg"}) << c.arguments[0];
    }
}

TEST(Options, OutputsJobsAndSwitches) {
    // The density localizer is named because --dump-stages together with the characters localizer
    // is a usage error. The explicit --jobs=3 must win over the fallback of 8.
    const Options options = ParseArguments(
        {"--localizer=density", "--result", "r.bmp", "--dump-stages=d", "--jobs=3", "--full-decode",
         "--decimal-separator=,", "x.png", "--", "-odd.png", "--help"},
        8);
    EXPECT_EQ(options.resultPath, "r.bmp");
    EXPECT_EQ(options.dumpDirectory, "d");
    EXPECT_EQ(options.jobs, 3u);
    EXPECT_TRUE(options.fullDecode);
    EXPECT_EQ(options.conversion.decimalSeparator, ',');
    // After "--" everything is a picture, "--help" included.
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"x.png", "-odd.png", "--help"}));
    EXPECT_FALSE(options.help);
}

TEST(Options, VideoChoicesAndAList) {
    const Options options =
        ParseArguments({"--every=5", "--max-frames", "100", "--files-from=-"}, 2);
    EXPECT_EQ(options.every, 5u);
    EXPECT_EQ(options.maxFrames, 100u);
    EXPECT_EQ(options.filesFrom, "-");
    EXPECT_TRUE(options.inputs.empty());  // a list is enough
    const Options defaults = ParseArguments({"a"}, 2);
    EXPECT_EQ(defaults.every, 1u);
    // With no --max-frames the field is unset rather than 0, a number outside the option's range
    // of 1 up.
    EXPECT_FALSE(defaults.maxFrames);
    EXPECT_FALSE(defaults.filesFrom);
}

// These options lift the demand for a picture, which other switches do not: --full-decode alone
// fails with "no image given".
TEST(Options, HelpAndSampleNeedNoPicture) {
    EXPECT_TRUE(ParseArguments({"--help"}, 1).help);
    EXPECT_TRUE(ParseArguments({"-h"}, 1).help);
    EXPECT_EQ(ParseArguments({"--make-sample=s.png"}, 1).samplePath, "s.png");
}

// std::thread::hardware_concurrency may return 0 when the count is unknown; the fallback is then
// raised to 1, the lowest value --jobs accepts.
TEST(Options, NoCoresKnownMeansOneJob) { EXPECT_EQ(ParseArguments({"a"}, 0).jobs, 1u); }

TEST(Options, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // 0 and 1025 lie just outside the range at either end, and "2x" shows that the whole text must
    // be a number, not just its start. Unlike the parameter options, --files-from refuses a second
    // use instead of keeping the last.
    const Case cases[] = {
        {{}, "no image given"},
        {{"--full-decode"}, "no image given"},
        {{"--colour", "a"}, "unknown option '--colour'"},
        {{"-x", "a"}, "unknown option '-x'"},
        {{"a", "--plate-width"}, "--plate-width needs a value"},
        {{"--jobs=0", "a"}, "--jobs needs a whole number from 1 to 1024, not '0'"},
        {{"--jobs=two", "a"}, "--jobs needs a whole number from 1 to 1024, not 'two'"},
        {{"--jobs=-1", "a"}, "--jobs needs a whole number from 1 to 1024, not '-1'"},
        {{"--jobs=2x", "a"}, "--jobs needs a whole number from 1 to 1024, not '2x'"},
        {{"--jobs=", "a"}, "--jobs needs a whole number from 1 to 1024, not ''"},
        {{"--jobs=1025", "a"}, "--jobs needs a whole number from 1 to 1024, not '1025'"},
        {{"--result=", "a"}, "--result needs a path"},
        {{"--dump-stages=", "a"}, "--dump-stages needs a path"},
        {{"--decimal-separator=", "a"}, "--decimal-separator needs one character, not ''"},
        {{"--decimal-separator=ab", "a"}, "--decimal-separator needs one character, not 'ab'"},
        {{"--every=0", "a"}, "--every needs a whole number from 1 up, not '0'"},
        {{"--every=-2", "a"}, "--every needs a whole number from 1 up, not '-2'"},
        {{"--max-frames=ten", "a"}, "--max-frames needs a whole number from 1 up, not 'ten'"},
        {{"--max-frames=", "a"}, "--max-frames needs a whole number from 1 up, not ''"},
        {{"--files-from="}, "--files-from needs a path"},
        {{"--files-from=a", "--files-from=b"}, "--files-from may be given only once"},
    };
    for (const Case& c : cases) {
        try {
            ParseArguments(c.arguments, 1);
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const UsageError& error) {
            // Both sides are C strings, so EXPECT_EQ would compare their addresses instead of
            // their characters.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(Options, HelpDescribesEveryOption) {
    const std::string help = UsageText();
    // Walking the table means a parameter option added there without help text fails here. The
    // trailing "=" keeps a longer option name from matching in its place.
    for (const ParameterOption& option : ParameterOptions)
        EXPECT_NE(help.find("--" + std::string(option.name) + "="), std::string::npos)
            << option.name;
    // This list is kept by hand: an option outside the table is checked only once it is named
    // here.
    for (const char* option :
         {"--result", "--dump-stages", "--jobs", "--full-decode", "--make-sample",
          "--decimal-separator", "--help", "--every", "--max-frames", "--files-from"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(OutputNames, AreTheInputNamesMadeUnique) {
    struct Case {
        std::vector<std::string> inputs;
        std::vector<std::string> names;
    };
    // A name is the file name without its folder and last extension, or "image" if nothing usable
    // is left. A name already taken gets the input's position, counted from 1, as suffix: in the
    // fourth case "x-2" is already used by the second input, so the third becomes "x-2-3".
    const Case cases[] = {
        {{"photos/eu1.jpg", "eu2.png"}, {"eu1", "eu2"}},
        {{"a/x.jpg", "b/x.jpg", "x.png"}, {"x", "x-2", "x-3"}},
        {{"x.jpg", "x-2.jpg", "y/x.jpg"}, {"x", "x-2", "x-3"}},
        {{"x.jpg", "y/x.jpg", "x-2.bmp"}, {"x", "x-2", "x-2-3"}},
        {{"photos/", "..", "archive.tar.gz"}, {"image", "image-2", "archive.tar"}},
        // Distinct on a file system that ignores letter case, too.
        {{"EU1.JPG", "a/eu1.jpg", "Eu1-2.png"}, {"EU1", "eu1-2", "Eu1-2-3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(OutputNames(c.inputs), c.names) << c.inputs[0];
}

}  // namespace
}  // namespace plate::cli
