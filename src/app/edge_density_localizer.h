// The engine's own localization as a live localizer: the two candidate windows of a full run,
// scored by their blocks' edge density.
#pragma once

#include "app/frame_localizer.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"

namespace app {

class EdgeDensityLocalizer : public FrameLocalizer {
  public:
    // Boxes: the first window (the best candidate's) and then the second, each clipped to the
    // frame, scored with its candidate's density. A candidate of density 0 (no edges at all)
    // gives no box. A run that stops throws its PlateError.
    std::vector<ScoredBox> localize(const plate::ColorFrame& frame,
                                    const ParameterTexts& parameters) override;

    // The engine of these runs, never the window's: live runs must not touch the planes that
    // the menu command's runs and the measurement tool read.
    const plate::LocalizationEngine& engine() const { return engine_; }

  private:
    plate::LocalizationEngine engine_;
    // Reused from frame to frame, so that a run allocates nothing.
    plate::MemoryHost host_;
};

}  // namespace app
