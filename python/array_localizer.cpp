#include "python/array_localizer.h"

#include <algorithm>

#include "finder/plate_finder.h"
#include "picture/frame_scaler.h"
#include "python/pixel_packing.h"

namespace plate::python {

namespace {

std::size_t Slot(ParameterField field) { return static_cast<std::size_t>(field); }
constexpr ColorValue White = MakeColor(255, 255, 255);

// Keeps the candidates and windows of a run; wants no planes, so the fast kernels may skip them.
class CandidateRecorder : public StageObserver {
  public:
    bool wantsPlanes() const override { return false; }
    void candidatesDone(const std::int32_t*, const std::int32_t*, const PlateCandidate& best,
                        const PlateCandidate& second) override {
        this->best = best;
        this->second = second;
    }
    void resultImageDone(const double*, const CandidateWindows& windows) override {
        this->windows = windows;
    }

    PlateCandidate best, second;
    CandidateWindows windows;
};

// The frame's PlaneSize colour values as three samples each, in the order `arrange` puts a
// value's low three bytes: each value stored as four bytes whose fourth the next pixel
// overwrites, which spares the loop a store per sample (the last pixel is stored by its bytes).
}  // namespace

// The frame and the result image in memory, kept from run to run, and the parameter texts.
class ArrayLocalizer::Host : public RunHost {
  public:
    Host() : frame(PlaneSize, White), result(PlaneSize, White) {}

    ColorFrame frame;
    ColorFrame result;
    ParameterTexts texts;

    void repaint() override {}
    std::string parameterText(ParameterField field) override { return texts[Slot(field)]; }
    void grab() override {}
    void showFrame() override {}
    void release() override {}
    ColorValue pixel(int x, int y) const override { return frame[PixelIndex(x, y)]; }
    void readFrame(ColorValue* out) const override { std::copy(frame.begin(), frame.end(), out); }
    const ColorValue* frameData() const override { return frame.data(); }
    void setPixel(int x, int y, ColorValue color) override { result[PixelIndex(x, y)] = color; }
    void writeFrame(const ColorValue* colors) override {
        std::copy(colors, colors + PlaneSize, result.begin());
    }
    ColorValue* frameBuffer() override { return result.data(); }
};

std::optional<LocalizerKind> ParseLocalizerName(std::string_view name) {
    if (name == "density") return LocalizerKind::Density;
    if (name == "characters") return LocalizerKind::Characters;
    return std::nullopt;
}

ParameterTexts DefaultParameterTexts() {
    ParameterTexts texts;
    for (ParameterField field : AllParameterFields) texts[Slot(field)] = DefaultText(field);
    return texts;
}

ArrayLocalizer::ArrayLocalizer() = default;
ArrayLocalizer::~ArrayLocalizer() = default;

std::vector<Box> ArrayLocalizer::findPlates(const ImageView& image, LocalizerKind kind,
                                            int maxPlates) {
    if (kind == LocalizerKind::Characters)
        return finder::FindPlates(reader_.gray(image), maxPlates);
    static const ParameterTexts defaults = DefaultParameterTexts();
    return runDensity(image, defaults, maxPlates).plates;
}

DensityOutcome ArrayLocalizer::localizeDensity(const ImageView& image, const ParameterTexts& texts,
                                               std::uint8_t* result) {
    DensityOutcome outcome = runDensity(image, texts, 2);
    UnpackColors(host_->result.data(), image.order, result, int(PlaneSize));
    return outcome;
}

DensityOutcome ArrayLocalizer::runDensity(const ImageView& image, const ParameterTexts& texts,
                                          int maxPlates) {
    if (!engine_) {
        host_ = std::make_unique<Host>();
        engine_ = std::make_unique<LocalizationEngine>();
    }
    reader_.fitToFrame(image, host_->frame);
    host_->texts = texts;
    CandidateRecorder recorder;
    engine_->run(*host_, &recorder);

    DensityOutcome outcome;
    outcome.width = image.width;
    outcome.height = image.height;
    outcome.best = recorder.best;
    outcome.second = recorder.second;
    const std::pair<const PixelWindow&, std::int32_t> windows[] = {
        {recorder.windows.first, recorder.best.score},
        {recorder.windows.second, recorder.second.score}};
    for (int i = 0; i < 2; ++i) {
        const PixelWindow clipped = windows[i].first.clippedToFrame();
        if (clipped.empty()) continue;
        const PixelWindow inImage = picture::FootprintInImage(clipped, image.width, image.height);
        outcome.frameWindows[i] = clipped;
        outcome.imageWindows[i] = inImage;
        // A window of score 0 is a plate as the command line lists it.
        outcome.plates.push_back({int(inImage.x0), int(inImage.y0), int(inImage.x1) + 1,
                                  int(inImage.y1) + 1, double(windows[i].second)});
    }
    if (int(outcome.plates.size()) > maxPlates) outcome.plates.resize(std::size_t(maxPlates));
    return outcome;
}

}  // namespace plate::python
