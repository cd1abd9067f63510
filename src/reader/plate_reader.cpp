/*
 * Turns a boxed part of a gray picture into text with confidences by running an ONNX network. The
 * constructor loads the network, checks its shapes with one trial run and fixes the step count.
 * After that, read() crops, resizes, stretches, infers and decodes, in that order, and hands the
 * result to the region layer if a region is given. Both work on the matrices in State, which each
 * read overwrites, so calls on one reader must not overlap.
 */
#include "reader/plate_reader.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>

#include "reader/calibration.h"
#include "reader/ctc_decoding.h"
#include "reader/preprocessing.h"
#include "reader/region_choice.h"

namespace plate::reader {

namespace {

constexpr const char* InputName = "input";
constexpr const char* OutputName = "logits";

// How many prefixes the alternatives' beam search keeps: more than the alternatives asked for,
// so that the last of them are not just the beam's leftovers.
int BeamWidthFor(int alternatives) { return std::max(16, 2 * alternatives); }

// How many of the model's readings the region layer weighs, with their look-alike spellings.
constexpr int RegionReadingCount = 8;

std::string ShapeOf(const cv::Mat& blob) {
    std::string shape = "[";
    for (int d = 0; d < blob.dims; ++d) shape += (d ? ", " : "") + std::to_string(blob.size[d]);
    return shape + "]";
}

}  // namespace

struct PlateReader::State {
    std::filesystem::path model;
    cv::dnn::Net net;
    Calibration calibration;
    int steps = 0;
    // Kept from call to call: the resized crop, the model's input and output, the probabilities.
    cv::Mat resized, input, output;
    StepProbabilities probabilities;

    // Runs the model on `input` and leaves its scores in `output`.
    void infer() {
        net.setInput(input, InputName);
        net.forward(output, OutputName);
    }
};

PlateReader::PlateReader(const std::filesystem::path& model) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.model = model;
    const auto fail = [&](const std::string& reason) {
        throw std::runtime_error("cannot load the reader model " + model.string() + ": " + reason);
    };
    // With an error_code a failed lookup does not throw; it returns false and so ends in the same
    // "cannot load" message.
    std::error_code error;
    if (!std::filesystem::exists(model, error)) fail("no such file");
    if (!std::filesystem::is_regular_file(model, error)) fail("not a regular file");
    try {
        s.net = cv::dnn::readNetFromONNX(model.string());
    } catch (const cv::Exception& failure) {
        fail("OpenCV cannot read it as an ONNX model (" + failure.err + ")");
    }
    if (s.net.empty()) fail("OpenCV read no network from it");
    s.net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    s.net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    const int inputShape[] = {1, 1, InputHeight, InputWidth};
    s.input.create(4, inputShape, CV_32F);
    s.input.setTo(0);
    try {
        // A run on zeros brings out a mismatch of shapes here and not at the first read. Its
        // scores are ignored; only the type and shape of the output are used.
        s.infer();
    } catch (const cv::Exception& failure) {
        fail("it does not run on an input \"input\" of [1, 1, 32, 128] (" + failure.err + ")");
    }
    // The number of dimensions is tested before the sizes, because size[3] has a meaning only when
    // there are four.
    if (s.output.type() != CV_32F || s.output.dims != 4 || s.output.size[0] != 1 ||
        s.output.size[1] != ClassCount || s.output.size[2] != 1 || s.output.size[3] < 1)
        fail("its output \"logits\" is " + ShapeOf(s.output) + ", not [1, 37, 1, T] of float");
    s.steps = s.output.size[3];
    s.calibration = LoadCalibrationOf(model);
}

// Defaulted here and not in the header, since unique_ptr can destroy a State only where that type
// is complete. A reader that was moved from holds a null state_, so it may only be destroyed or
// assigned to.
PlateReader::~PlateReader() = default;
PlateReader::PlateReader(PlateReader&&) noexcept = default;
PlateReader& PlateReader::operator=(PlateReader&&) noexcept = default;

const std::filesystem::path& PlateReader::modelPath() const { return state_->model; }
bool PlateReader::calibrated() const { return state_->calibration.platt.has_value(); }

Reading PlateReader::read(const finder::GrayView& picture, const Box& box,
                          const ReadOptions& options) {
    // Tested before the box, so a bad picture throws even when the box is empty.
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 ||
        picture.stride < std::size_t(picture.width))
        throw std::invalid_argument("the reader needs a picture with pixels");
    State& s = *state_;
    const Box crop = ReadingCrop(picture.width, picture.height, box, options.widen);
    if (crop.empty()) return {};

    // A view of the caller's pixels, not a copy. cv::Mat takes only a non-const pointer, hence the
    // cast; the pixels are just read, by the resize below.
    const cv::Mat whole(picture.height, picture.width, CV_8UC1,
                        const_cast<std::uint8_t*>(picture.pixels), picture.stride);
    const cv::Mat part = whole(cv::Rect(crop.x0, crop.y0, crop.width(), crop.height()));
    cv::resize(part, s.resized, cv::Size(InputWidth, InputHeight), 0, 0, cv::INTER_AREA);
    // The resize filled a matrix of its own with no gaps between rows, so its pixels can be walked
    // as one run of InputWidth * InputHeight values, written straight into the network's input.
    StretchPercentiles(s.resized.ptr<std::uint8_t>(), std::size_t(InputWidth) * InputHeight,
                       s.input.ptr<float>());
    s.infer();
    s.probabilities.assignFromScores(s.output.ptr<float>(), s.steps);

    const Decoding greedy = GreedyDecoding(s.probabilities);
    // When the blank wins every step, the default Reading goes back without a search, even if some
    // less probable path spells a text.
    if (greedy.text.empty()) return {};
    Reading reading;
    reading.text = greedy.text;
    reading.confidence = s.calibration.confidenceOf(greedy.probability);
    // These stay the model's own probabilities; the calibration is applied to whole texts only.
    reading.characterConfidences = greedy.characterProbabilities;
    // A request for zero or fewer alternatives still lists one.
    const int count = std::max(1, options.alternatives);
    // Searched past the asked count: the empty reading takes no place among the alternatives,
    // and the region layer may find its reading further down.
    const int searched = options.region ? std::max(count + 1, RegionReadingCount) : count + 1;
    // The default of 5 searches for 6 texts, or 8 with a region, in a beam of 16; 10 without a
    // region means 11 texts and a beam of 22.
    const std::vector<TextProbability> texts =
        BeamAlternatives(s.probabilities, searched, BeamWidthFor(searched));
    for (const TextProbability& text : texts) {
        if (text.text.empty()) continue;
        if (int(reading.alternatives.size()) == count) break;
        reading.alternatives.push_back({text.text, s.calibration.confidenceOf(text.probability)});
    }
    // Gets every text found, including the empty one and those past count, and comes last because
    // it works on the finished reading.
    if (options.region)
        ChooseByRegion(*options.region, s.probabilities, texts, s.calibration, count, reading);
    return reading;
}

}  // namespace plate::reader
