// The engine behind the Localizer interface: the two candidate windows of a full run on the
// 384 x 288 frame, scored by their candidates' block densities, best first.
//
// Every window the run produced is a plate, a window of score 0 (a frame without edges) too,
// unless it lies wholly outside the frame; whether such a box is worth drawing is the display's
// decision, not the localizer's.
#pragma once

#include "localize/frame_host.h"
#include "localize/localizer.h"
#include "plate/localization_run.h"

namespace plate::localize {

class EdgeDensityLocalizer : public Localizer {
  public:
    explicit EdgeDensityLocalizer(int maxPlates = DefaultPlateCount,
                                  Kernels kernels = Kernels::Fast);
    Method method() const override { return Method::EdgeDensity; }

    // The engine of these runs, never another's: the window's live runs must not touch the
    // planes that its menu command's runs and the measurement tool read.
    const LocalizationEngine& engine() const { return engine_; }

  private:
    void findInFrame(const FrameInput& input, Localization& out) override;
    void findInPicture(const PictureInput& input, Localization& out) override;

    LocalizationEngine engine_;
    FrameHost host_;
    ColorFrame fitted_;  // a picture fitted to the frame, reused from picture to picture
    FrameParameters defaults_;
};

// The run's two windows as plates of a width x height picture (that the frame was fitted from),
// the best candidate's first, scored by their candidates; a window wholly outside the frame is
// left out. At most `maxPlates`.
std::vector<Plate> WindowPlates(const CandidateWindows& windows, const PlateCandidate& best,
                                const PlateCandidate& second, int width, int height, int maxPlates);

}  // namespace plate::localize
