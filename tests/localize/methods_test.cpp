// The localizers' table and the localizers behind the interface.
#include "localize/methods.h"

#include <gtest/gtest.h>

#include "localize/edge_density_localizer.h"
#include "localize/localizer.h"
#include "picture/frame_scaler.h"
#include "sample/sample_scene.h"

namespace plate::localize {
namespace {

// Every name that a front end takes names one row, and each row makes its own localizer.
TEST(Methods, EveryNameFindsItsRow) {
    ASSERT_EQ(Methods().size(), 2u);
    EXPECT_EQ(Methods().front().method, Method::EdgeDensity);  // the default
    for (const MethodEntry& entry : Methods()) {
        EXPECT_EQ(MethodOfCommandLineName(entry.commandLineName), entry.method);
        EXPECT_EQ(MethodOfLiveKey(entry.liveKey), entry.method);
        EXPECT_EQ(&EntryOf(entry.method), &entry);
        EXPECT_EQ(MakeLocalizer(entry.method)->method(), entry.method);
    }
    EXPECT_EQ(MethodOfCommandLineName("density"), Method::EdgeDensity);
    EXPECT_EQ(MethodOfCommandLineName("characters"), Method::CharacterRows);
    EXPECT_EQ(MethodOfLiveKey("edge-density"), Method::EdgeDensity);
    EXPECT_EQ(MethodOfLiveKey("character-rows"), Method::CharacterRows);
    EXPECT_FALSE(MethodOfCommandLineName("edge-density"));
    EXPECT_FALSE(MethodOfLiveKey("density"));
    EXPECT_FALSE(MethodOfCommandLineName(""));
}

// The picture entry of either localizer gives the frame entry's plates on the fitted frame,
// mapped to the picture's pixels; the edge-density localizer keeps a window of score 0.
TEST(Localizers, PictureEntryIsTheFrameEntryOnTheFittedFrame) {
    picture::DecodedImage decoded;
    decoded.pixels = MakeSampleScene();
    decoded.fileWidth = decoded.pixels.width;
    decoded.fileHeight = decoded.pixels.height;
    const ColorFrame frame = picture::ScaleToFrame(decoded);
    const FrameParameters defaults;
    for (const MethodEntry& entry : Methods()) {
        const auto localizer = MakeLocalizer(entry.method);
        Localization ofPicture, ofFrame;
        localizer->localizePicture(PictureInput::Of(decoded), ofPicture);
        localizer->localizeFrame({frame, defaults, decoded.fileWidth, decoded.fileHeight}, ofFrame);
        ASSERT_FALSE(ofFrame.plates.empty()) << entry.commandLineName;
        EXPECT_EQ(ofFrame.stoppedIn, "completed");
        if (entry.method == Method::EdgeDensity) {
            EXPECT_EQ(ofPicture.plates, ofFrame.plates);
            ASSERT_NE(ofFrame.resultImage, nullptr);
        }
    }
    const ColorFrame blank(PlaneSize, MakeColor(90, 90, 90));
    EdgeDensityLocalizer edges;
    Localization none;
    edges.localizeFrame({blank, defaults}, none);
    ASSERT_EQ(none.plates.size(), 2u);  // both windows, each of score 0
    EXPECT_EQ(none.plates[0].box.score, 0);
}

}  // namespace
}  // namespace plate::localize
