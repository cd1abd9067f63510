#include "cli/common/localizer.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>

#include "cli/common/options.h"
#include "finder/gray_picture.h"
#include "finder/plate_finder.h"
#include "picture/frame_scaler.h"
#include "plate/memory_host.h"

namespace plate::cli {

namespace {

// Keeps the candidates and windows of a run; wants no planes, so the fast kernels may skip them.
class CandidateRecorder : public StageObserver {
  public:
    explicit CandidateRecorder(ImageReport& report) : report_(report) {}
    bool wantsPlanes() const override { return false; }
    void candidatesDone(const std::int32_t*, const std::int32_t*, const PlateCandidate& best,
                        const PlateCandidate& second) override {
        report_.best = best;
        report_.second = second;
    }
    void resultImageDone(const double*, const CandidateWindows& windows) override {
        report_.windows = windows;
    }

  private:
    ImageReport& report_;
};

}  // namespace

std::optional<Localizer> ParseLocalizer(std::string_view name) {
    if (name == "density") return Localizer::Density;
    if (name == "characters") return Localizer::Characters;
    return std::nullopt;
}

std::string_view LocalizerName(Localizer localizer) {
    return localizer == Localizer::Density ? "density" : "characters";
}

Localizer ParseLocalizerOption(const std::string& text) {
    const auto localizer = ParseLocalizer(text);
    if (!localizer) throw UsageError("--localizer is density or characters, not '" + text + "'");
    return *localizer;
}

int ParsePlatesOption(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > MaxPlates)
        throw UsageError("--plates needs a whole number from 1 to " + std::to_string(MaxPlates) +
                         ", not '" + text + "'");
    return value;
}

std::vector<Box> DensityPlates(const ImageReport& report) {
    std::vector<Box> plates;
    if (!report.windows || !report.best || !report.second) return plates;
    const int width = report.width.value_or(FrameWidth);
    const int height = report.height.value_or(FrameHeight);
    const std::pair<const PixelWindow&, std::int32_t> windows[] = {
        {report.windows->first, report.best->score},
        {report.windows->second, report.second->score}};
    for (const auto& [window, score] : windows) {
        const PixelWindow clipped = window.clippedToFrame();
        if (clipped.empty()) continue;
        const PixelWindow image = picture::FootprintInImage(clipped, width, height);
        plates.push_back(
            {int(image.x0), int(image.y0), int(image.x1) + 1, int(image.y1) + 1, double(score)});
    }
    return plates;
}

Box ToFilePixels(const Box& box, const picture::DecodedImage& decoded) {
    const int r = decoded.reduction;
    return {std::min(box.x0 * r, decoded.fileWidth - 1),
            std::min(box.y0 * r, decoded.fileHeight - 1), std::min(box.x1 * r, decoded.fileWidth),
            std::min(box.y1 * r, decoded.fileHeight), box.score};
}

std::vector<Box> FindPlatesInFrame(const ColorFrame& frame, int width, int height,
                                        int maxPlates) {
    thread_local finder::GrayPicture gray;
    finder::ToGray(frame, gray);
    // Frame column c covers the picture's columns [c w / 384, (c + 1) w / 384): a box's first
    // column starts where its first frame column does, its end where its last one ends.
    const auto across = [&](int c, bool end) {
        const std::int64_t scaled = std::int64_t(c) * width;
        return int(end ? (scaled + FrameWidth - 1) / FrameWidth : scaled / FrameWidth);
    };
    const auto down = [&](int r, bool end) {
        const std::int64_t scaled = std::int64_t(r) * height;
        return int(end ? (scaled + FrameHeight - 1) / FrameHeight : scaled / FrameHeight);
    };
    std::vector<Box> plates;
    for (const Box& box : finder::FindPlates(gray.view(), maxPlates))
        plates.push_back({across(box.x0, false), down(box.y0, false), across(box.x1, true),
                          down(box.y1, true), box.score});
    return plates;
}

std::vector<Box> LocalizePicture(const picture::DecodedImage& decoded, Localizer localizer,
                                      int maxPlates, LocalizationEngine* engine) {
    std::vector<Box> plates;
    if (localizer == Localizer::Characters) {
        // Kept from picture to picture: a fresh buffer costs a page fault per 4 KiB.
        thread_local finder::GrayPicture gray;
        finder::ToGray(decoded.pixels, gray);
        for (const Box& box : finder::FindPlates(gray.view(), maxPlates))
            plates.push_back(ToFilePixels(box, decoded));
        return plates;
    }
    ImageReport report;
    report.width = decoded.fileWidth;
    report.height = decoded.fileHeight;
    auto host = std::make_unique<MemoryHost>();  // large: three frames
    host->source = picture::ScaleToFrame(decoded);
    CandidateRecorder recorder(report);
    if (!engine) throw std::invalid_argument("the density localizer needs an engine");
    engine->run(*host, &recorder);
    plates = DensityPlates(report);
    if (int(plates.size()) > maxPlates) plates.resize(std::max(0, maxPlates));
    return plates;
}

}  // namespace plate::cli
