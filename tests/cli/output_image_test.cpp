// The one rule for an output image's format: the name's extension in any letter case, else the
// writer's default (a result image BMP, the sample scene PNG).
#include "cli/common/output_image.h"

#include <gtest/gtest.h>

namespace plate::cli {
namespace {

TEST(OutputImage, TheNameSaysTheFormat) {
    struct Case {
        const char* name;
        ImageFormat otherwise, format;
    };
    const Case cases[] = {
        {"a.png", ImageFormat::Bmp, ImageFormat::Png},
        {"a.PNG", ImageFormat::Bmp, ImageFormat::Png},
        {"a.Png", ImageFormat::Bmp, ImageFormat::Png},
        {"a.bmp", ImageFormat::Png, ImageFormat::Bmp},
        {"a.Bmp", ImageFormat::Png, ImageFormat::Bmp},
        {"a.BMP", ImageFormat::Png, ImageFormat::Bmp},
        {"a.jpg", ImageFormat::Bmp, ImageFormat::Bmp},
        {"a.jpg", ImageFormat::Png, ImageFormat::Png},
        {"png", ImageFormat::Bmp, ImageFormat::Bmp},
        {"dir.png/a", ImageFormat::Bmp, ImageFormat::Bmp},
        {"a.png.bmp", ImageFormat::Png, ImageFormat::Bmp},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatOfName(c.name, c.otherwise), c.format) << c.name;
}

}  // namespace
}  // namespace plate::cli
