/*
 * Localizes one frame by a full engine run on a private in-memory host and turns the outcome into
 * scored boxes. Each call loads the frame and the parameters into the host, runs the engine with a
 * recorder listening, and reads the boxes from the recorder afterwards. The host and the engine
 * persist between calls, so calls must not overlap.
 */
#include "app/edge_density_localizer.h"

#include <algorithm>

namespace app {

namespace {

// Keeps the candidates and their windows; the planes are not needed, which lets a fast run skip
// writing them.
class CandidateRecorder : public plate::StageObserver {
  public:
    bool wantsPlanes() const override { return false; }
    void candidatesDone(const std::int32_t*, const std::int32_t*, const plate::PlateCandidate& best,
                        const plate::PlateCandidate& second) override {
        best_ = best;
        second_ = second;
    }
    void resultImageDone(const double*, const plate::CandidateWindows& windows) override {
        windows_ = windows;
    }

    // Call it after the run, since scores and windows arrive in separate callbacks. The best
    // candidate is added first, which gives the order that FrameLocalizer asks for.
    std::vector<ScoredBox> boxes() const {
        std::vector<ScoredBox> boxes;
        Add(boxes, windows_.first, best_);
        Add(boxes, windows_.second, second_);
        return boxes;
    }

  private:
    static void Add(std::vector<ScoredBox>& boxes, const plate::PixelWindow& window,
                    const plate::PlateCandidate& candidate) {
        // Clipping comes before the empty test, so a window wholly outside the frame gives no box.
        const plate::PixelWindow inside = window.clippedToFrame();
        if (candidate.score <= 0 || inside.empty()) return;
        boxes.push_back({int(inside.x0), int(inside.y0), int(inside.x1), int(inside.y1),
                         double(candidate.score)});
    }

    plate::PlateCandidate best_, second_;
    plate::CandidateWindows windows_;
};

}  // namespace

std::vector<ScoredBox> EdgeDensityLocalizer::localize(const plate::ColorFrame& frame,
                                                      const ParameterTexts& parameters) {
    host_.source.assign(frame.begin(), frame.end());
    // Every field is set again for each frame, so no text from an earlier frame stays in the
    // reused host.
    for (plate::ParameterField field : plate::AllParameterFields)
        host_.setText(field, parameters.text(field));
    host_.conversionSettings = parameters.conversion;
    // The host's record of a run would grow with every frame.
    host_.calls.clear();
    host_.grabs = host_.releases = 0;
    // A new recorder for each run keeps one frame's candidates from showing up in the next frame's
    // boxes.
    CandidateRecorder recorder;
    engine_.run(host_, &recorder);
    return recorder.boxes();
}

}  // namespace app
