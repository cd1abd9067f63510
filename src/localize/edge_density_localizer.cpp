/*
 * Runs the engine on a 384 x 288 frame and turns the two windows it reports into plates in the
 * source picture's pixels. A picture is first fitted to such a frame and then takes the same path,
 * with the default parameters. The host supplies the engine with frame, texts and conversion
 * settings. Meanwhile the recorder copies candidates and windows into the caller's Localization as
 * the stages end, so a run that throws still leaves what it reached.
 */
#include "localize/edge_density_localizer.h"

#include <stdexcept>

#include "localize/pixel_mapping.h"
#include "picture/frame_scaler.h"

namespace plate::localize {

namespace {

// Keeps what the localization reports of the stages and passes every stage on to the caller's
// observer; wants the planes only when that observer does, so that a fast run may skip them.
class RunRecorder : public StageObserver {
  public:
    RunRecorder(Localization& out, StageObserver* next) : out_(out), next_(next) {}

    bool wantsPlanes() const override { return next_ && next_->wantsPlanes(); }
    void luminanceDone(const double* work, const double* gray) override {
        if (next_) next_->luminanceDone(work, gray);
    }
    void normalizationDone(const double* normalized) override {
        if (next_) next_->normalizationDone(normalized);
    }
    void edgeMapDone(const double* work) override {
        if (next_) next_->edgeMapDone(work);
    }
    void chainFilterDone(const double* work) override {
        if (next_) next_->chainFilterDone(work);
    }
    void candidatesDone(const std::int32_t* count, const std::int32_t* density,
                        const PlateCandidate& best, const PlateCandidate& second) override {
        out_.best = best;
        out_.second = second;
        if (next_) next_->candidatesDone(count, density, best, second);
    }
    void resultImageDone(const double* work, const CandidateWindows& windows) override {
        out_.windows = windows;
        if (next_) next_->resultImageDone(work, windows);
    }

  private:
    Localization& out_;
    StageObserver* next_;
};

}  // namespace

std::vector<Plate> WindowPlates(const CandidateWindows& windows, const PlateCandidate& best,
                                const PlateCandidate& second, int width, int height,
                                int maxPlates) {
    std::vector<Plate> plates;
    const std::pair<const PixelWindow&, std::int32_t> scored[] = {{windows.first, best.score},
                                                                  {windows.second, second.score}};
    for (const auto& [window, score] : scored) {
        // The limit counts plates kept, not windows looked at: with a limit of 1 and a first
        // window outside the frame, the second one is still given. A limit of 0 gives none.
        if (int(plates.size()) >= maxPlates) break;
        Box box = FrameBoxOfWindow(window);
        if (box.empty()) continue;
        box.score = double(score);
        // The mapping carries the score over. For a 768 x 576 picture, a window over frame columns
        // 10 to 19 is the box 10..20 and becomes 20..40.
        plates.push_back({FrameToPicture(box, width, height)});
    }
    return plates;
}

EdgeDensityLocalizer::EdgeDensityLocalizer(int maxPlates, Kernels kernels)
    : Localizer(maxPlates), engine_(kernels) {}

void EdgeDensityLocalizer::findInFrame(const FrameInput& input, Localization& out) {
    // The host reads PlaneSize colours through a bare pointer, so the size has to be checked
    // before the frame is handed over.
    if (input.frame.size() != PlaneSize)
        throw std::invalid_argument("the edge-density localizer takes a 384 x 288 frame");
    host_.setFrame(input.frame.data());
    // Every text is set anew for each run, because frames and pictures share one host and the last
    // call's texts would otherwise stay in force.
    for (ParameterField field : AllParameterFields)
        host_.setText(field, input.parameters.text(field));
    host_.conversion = input.parameters.conversion;
    RunRecorder recorder(out, input.stages);
    // The host keeps the field from run to run; uncleared, an old one would be reported when a
    // later run stops for another reason.
    host_.clearUnconverted();
    try {
        engine_.run(host_, &recorder);
    } catch (...) {
        out.stoppedIn = std::string(StageName(engine_.stage()));
        out.unconverted = host_.unconverted();
        // The frame is the caller's and may be gone after this call, so the host lets go of it on
        // both ways out.
        host_.setFrame(nullptr);
        throw;
    }
    host_.setFrame(nullptr);
    out.stoppedIn = std::string(StageName(engine_.stage()));
    out.resultImage = &host_.result();
    // The windows come from a later stage than the two candidates, and all three are dereferenced
    // here.
    if (out.windows && out.best && out.second)
        out.plates = WindowPlates(*out.windows, *out.best, *out.second, input.sourceWidth,
                                  input.sourceHeight, maxPlates());
}

void EdgeDensityLocalizer::findInPicture(const PictureInput& input, Localization& out) {
    if (!input.color) throw std::invalid_argument("the edge-density localizer needs colours");
    picture::ScaleToFrame(*input.color, fitted_);
    // The file's size is passed, not the decoded one, so that plates come out in file pixels even
    // when the decoder reduced the picture.
    findInFrame({fitted_, defaults_, input.fileWidth, input.fileHeight}, out);
}

}  // namespace plate::localize
