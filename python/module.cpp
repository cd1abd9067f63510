// plate_localizer: the Python face of the localizers and the picture reader. Everything here is
// translation between Python objects and the C++ calls of array_localizer.h; the work itself runs
// with the interpreter's lock released, so that threads localize in parallel.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/localizer.h"
#include "cli/common/options.h"
#include "localize/box_confidence.h"
#include "localize/localizer.h"
#include "localize/methods.h"
#include "localize/pixel_mapping.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "plate/errors.h"
#include "python/array_localizer.h"
#include "python/gray_file.h"
#include "reader/reading.h"

namespace py = pybind11;

namespace plate::python {

namespace {

// An image argument checked and described, with the array held so that its memory stays put.
struct HeldImage {
    py::array array;
    ImageView view;
};

ChannelOrder ParseChannels(const std::string& channels) {
    if (channels == "bgr") return ChannelOrder::Bgr;
    if (channels == "rgb") return ChannelOrder::Rgb;
    throw py::value_error("channels is 'bgr' or 'rgb', not '" + channels + "'");
}

std::string ShapeText(const py::array& array) {
    return py::str(py::handle(array).attr("shape")).cast<std::string>();
}

std::string StridesText(const py::array& array) {
    return py::str(py::handle(array).attr("strides")).cast<std::string>();
}

// The checks every image argument passes: a NumPy array of uint8, H x W, H x W x 1, H x W x 3 or
// H x W x 4, not empty, within the reader's size limits, its rows read where they lie. The rows
// may lie anywhere (a slice of a larger frame, rows upwards); the pixels of a row must lie side
// by side, for a layout that would be gathered pixel by pixel is refused rather than copied
// behind the caller's back.
HeldImage CheckImage(const py::handle& image, ChannelOrder order) {
    if (!py::isinstance<py::array>(image))
        throw py::type_error(
            "image must be a NumPy array (numpy.ndarray) of uint8, not " +
            py::str(py::type::handle_of(image).attr("__name__")).cast<std::string>());
    HeldImage held{py::reinterpret_borrow<py::array>(image), {}};
    const py::array& array = held.array;
    const py::dtype dtype = array.dtype();
    if (dtype.kind() != 'u' || dtype.itemsize() != 1)
        throw py::type_error("image must be an array of uint8, not " +
                             py::str(py::handle(dtype)).cast<std::string>() +
                             " (convert it with numpy.clip(image, 0, 255).astype(numpy.uint8))");
    const py::ssize_t dimensions = array.ndim();
    if (dimensions != 2 && dimensions != 3)
        throw py::value_error("image must be H x W (gray), H x W x 3 or H x W x 4, not a " +
                              std::to_string(dimensions) + "-D array of shape " + ShapeText(array));
    const py::ssize_t channels = dimensions == 3 ? array.shape(2) : 1;
    if (channels != 1 && channels != 3 && channels != 4)
        throw py::value_error("image must have 1, 3 or 4 channels, not " +
                              std::to_string(channels) + " (shape " + ShapeText(array) + ")");
    if (array.shape(0) == 0 || array.shape(1) == 0)
        throw py::value_error("image is empty (shape " + ShapeText(array) + ")");
    try {
        picture::CheckImageSize(array.shape(1), array.shape(0));
    } catch (const picture::ImageError& error) {
        throw py::value_error(error.what());
    }
    ImageView& view = held.view;
    view.data = static_cast<const std::uint8_t*>(array.data());
    view.height = int(array.shape(0));
    view.width = int(array.shape(1));
    view.channels = int(channels);
    view.rowStride = array.strides(0);
    view.pixelStride = array.strides(1);
    view.channelStride = dimensions == 3 ? array.strides(2) : 1;
    view.order = order;
    if (const auto problem = CheckLayout(view))
        throw py::value_error("image's pixels are not side by side in its rows: " + *problem +
                              " (shape " + ShapeText(array) + ", strides " + StridesText(array) +
                              "); numpy.ascontiguousarray(image) makes a packed copy (" +
                              std::to_string(view.rowBytes() * std::size_t(view.height)) +
                              " bytes)");
    return held;
}

// The localizers by their command-line names, from the library's table.
localize::Method ParseMethod(const std::string& name) {
    if (const auto method = localize::MethodOfCommandLineName(name)) return *method;
    std::string names;
    const auto methods = localize::Methods();
    for (std::size_t i = 0; i < methods.size(); ++i)
        names += (i == 0                    ? ""
                  : i + 1 == methods.size() ? " or "
                                            : ", ") +
                 std::string(methods[i].commandLineName);
    throw py::value_error("localizer is " + names + ", not '" + name + "'");
}

void CheckPlateCount(int maxPlates) {
    if (maxPlates < 1 || maxPlates > cli::MaxPlates)
        throw py::value_error("max_plates must be from 1 to " + std::to_string(cli::MaxPlates) +
                              ", not " + std::to_string(maxPlates));
}

// A parameter's text: a text as it stands, a number as Python writes it (repr), so that
// edge_scale=0.5 runs as --edge-scale=0.5 does.
std::string ParameterText(const std::string& name, const py::handle& value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    PyObject* object = value.ptr();
    if (!PyBool_Check(object)) {
        if (PyLong_Check(object) || PyFloat_Check(object))
            return py::repr(value).cast<std::string>();
        if (PyIndex_Check(object))  // NumPy's integers
            return py::repr(py::reinterpret_steal<py::object>(PyNumber_Index(object)))
                .cast<std::string>();
        if (py::isinstance(value, py::module_::import("numpy").attr("floating")))
            return py::repr(py::float_(py::reinterpret_borrow<py::object>(value)))
                .cast<std::string>();
    }
    throw py::type_error(name + " must be a text or a number, not " +
                         py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

localize::FrameParameters ParametersOf(const py::kwargs& parameters) {
    localize::FrameParameters texts;
    for (const auto& [key, value] : parameters) {
        const std::string name = py::str(key);
        const auto option =
            std::find_if(cli::ParameterOptions.begin(), cli::ParameterOptions.end(),
                         [&](const cli::ParameterOption& o) {
                             std::string pythonName(o.name);
                             std::replace(pythonName.begin(), pythonName.end(), '-', '_');
                             return pythonName == name;
                         });
        if (option == cli::ParameterOptions.end())
            throw py::type_error("localize_density() got an unexpected keyword argument '" + name +
                                 "' (the parameters are edge_scale, chain_min, chain_max, "
                                 "plate_width, plate_height, std_reference and gain_peak)");
        texts.text(option->field) = ParameterText(name, value);
    }
    return texts;
}

// A plate as Python sees it: the box, its score and calibrated confidence, and its reading when
// it was read.
struct Plate {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double score = 0;
    double confidence = 0;
    std::optional<reader::Reading> reading;
};

std::vector<Plate> PlatesOf(const std::vector<localize::Plate>& found, localize::Method method) {
    std::vector<Plate> plates;
    for (const localize::Plate& p : found) {
        const Box& b = p.box;
        plates.push_back(
            {b.x0, b.y0, b.x1, b.y1, b.score, localize::BoxConfidence(method, b.score), p.reading});
    }
    return plates;
}

struct DensityResult {
    py::tuple size;
    py::object best, second;
    py::list frameWindows, imageWindows;
    std::vector<Plate> plates;
    py::array result;
};

// A box as the JSON line's windows are written: inclusive corners; None when it is empty.
py::object InclusiveWindow(const Box& box) {
    if (box.empty()) return py::none();
    return py::make_tuple(box.x0, box.y0, box.x1 - 1, box.y1 - 1);
}

py::object Candidate(const std::optional<PlateCandidate>& c) {
    if (!c) return py::none();
    return py::make_tuple(c->score, c->column, c->row);
}

std::filesystem::path PathOf(const py::handle& path) {
    const py::object spelled = py::module_::import("os").attr("fspath")(path);
    if (py::isinstance<py::bytes>(spelled)) return std::string(spelled.cast<py::bytes>());
    return spelled.cast<std::string>();
}

[[noreturn]] void RaiseOSError(const std::string& message) {
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
}

// The reading arguments: read (a truth value), region (a name or a file's path) and model (a
// file's path), None for the defaults.
localize::ReadingOptions ReadingOf(bool read, const py::object& region, const py::object& model) {
    localize::ReadingOptions options;
    options.read = read;
    if (!region.is_none()) {
        if (!py::isinstance<py::str>(region) && !py::hasattr(region, "__fspath__"))
            throw py::type_error(
                "region must be a region's name (\"us\") or a file's path, not " +
                py::str(py::type::handle_of(region).attr("__name__")).cast<std::string>());
        options.region = PathOf(region).string();
        if (options.region.empty()) throw py::value_error("region is empty");
    }
    if (!model.is_none()) {
        options.model = PathOf(model);
        if (options.model.empty()) throw py::value_error("model is empty");
    }
    return options;
}

// One ArrayLocalizer for one thread at a time: a second thread that calls the same object waits.
// The work, the loading of the reader's model included, runs without the interpreter's lock.
class Localizer {
  public:
    Localizer() = default;
    explicit Localizer(const localize::ReadingOptions& reading) { setReading(reading); }

    void setReading(const localize::ReadingOptions& reading) {
        std::optional<std::string> failure;
        {
            py::gil_scoped_release release;
            std::lock_guard lock(mutex_);
            try {
                localizer_.setReading(reading);
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        if (failure) RaiseOSError(*failure);
    }
    const localize::ReadingOptions& reading() const { return localizer_.reading(); }

    std::vector<Plate> findPlates(const py::object& image, int maxPlates,
                                  const std::string& localizer, const std::string& channels) {
        const HeldImage held = CheckImage(image, ParseChannels(channels));
        const localize::Method method = ParseMethod(localizer);
        CheckPlateCount(maxPlates);
        std::vector<localize::Plate> found;
        std::optional<std::string> failure;
        {
            py::gil_scoped_release release;
            std::lock_guard lock(mutex_);
            try {
                found = localizer_.findPlates(held.view, method, maxPlates);
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        if (failure) throw std::runtime_error(*failure);
        return PlatesOf(found, method);
    }

    DensityResult localizeDensity(const py::object& image, const std::string& channels,
                                  const py::kwargs& parameters) {
        const HeldImage held = CheckImage(image, ParseChannels(channels));
        const localize::FrameParameters texts = ParametersOf(parameters);
        py::array_t<std::uint8_t> result({FrameHeight, FrameWidth, 3});
        std::uint8_t* const pixels = result.mutable_data();
        localize::Localization outcome;
        std::optional<std::string> stopped, failure;
        {
            py::gil_scoped_release release;
            std::lock_guard lock(mutex_);
            try {
                outcome = localizer_.localizeDensity(held.view, texts, pixels);
            } catch (const PlateError& error) {
                stopped = error.what();
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        if (stopped) throw py::value_error(*stopped);
        if (failure) throw std::runtime_error(*failure);
        const ImageView& view = held.view;
        DensityResult r;
        r.size = py::make_tuple(view.width, view.height);
        r.best = Candidate(outcome.best);
        r.second = Candidate(outcome.second);
        if (outcome.windows) {
            for (const PixelWindow& window : {outcome.windows->first, outcome.windows->second}) {
                const Box inFrame = localize::FrameBoxOfWindow(window);
                r.frameWindows.append(InclusiveWindow(inFrame));
                r.imageWindows.append(InclusiveWindow(
                    inFrame.empty() ? inFrame
                                    : localize::FrameToPicture(inFrame, view.width, view.height)));
            }
        }
        r.plates = PlatesOf(outcome.plates, localize::Method::EdgeDensity);
        r.result = std::move(result);
        return r;
    }

  private:
    std::mutex mutex_;
    ArrayLocalizer localizer_;
};

// The module functions' localizer: one per thread, so that threads never wait for each other;
// reading as the call asks (the model loaded again only when the call asks for another).
Localizer& ThreadLocalizer(bool read, const py::object& region, const py::object& model) {
    thread_local Localizer localizer;
    localizer.setReading(ReadingOf(read, region, model));
    return localizer;
}

// An array that owns the samples: freed with the array.
py::array OwningArray(std::vector<std::uint8_t>&& samples, std::vector<py::ssize_t> shape,
                      std::vector<py::ssize_t> strides) {
    auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(samples));
    std::uint8_t* data = owned->data();
    py::capsule owner(owned.release(),
                      [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
    return py::array_t<std::uint8_t>(std::move(shape), std::move(strides), data, owner);
}

py::array ReadImage(const py::object& path, const std::string& channels, bool gray) {
    const std::filesystem::path file = PathOf(path);
    const ChannelOrder order = ParseChannels(channels);
    std::vector<std::uint8_t> samples;
    int width = 0, height = 0;
    std::optional<std::string> failure;
    {
        py::gil_scoped_release release;
        try {
            if (gray) {
                finder::GrayPicture picture = ReadGrayFile(file);
                width = picture.width;
                height = picture.height;
                samples = std::move(picture.pixels);
            } else {
                picture::DecodedImage decoded = picture::ReadImageFile(file, false);
                width = decoded.pixels.width;
                height = decoded.pixels.height;
                samples = std::move(decoded.pixels.samples);
                if (order == ChannelOrder::Bgr)
                    for (std::size_t i = 0; i + 2 < samples.size(); i += 3)
                        std::swap(samples[i], samples[i + 2]);
            }
        } catch (const picture::ImageError& error) {
            failure = error.what();
        }
    }
    if (failure) RaiseOSError(*failure);
    if (gray) return OwningArray(std::move(samples), {height, width}, {py::ssize_t(width), 1});
    return OwningArray(std::move(samples), {height, width, 3},
                       {py::ssize_t(width) * 3, py::ssize_t(3), py::ssize_t(1)});
}

std::string PlateRepr(const Plate& p) {
    std::string text = "Plate(box=(" + std::to_string(p.x0) + ", " + std::to_string(p.y0) + ", " +
                       std::to_string(p.x1) + ", " + std::to_string(p.y1) +
                       "), score=" + py::repr(py::float_(p.score)).cast<std::string>() +
                       ", confidence=" + py::repr(py::float_(p.confidence)).cast<std::string>();
    if (p.reading)
        text +=
            ", text=" + py::repr(py::str(p.reading->text)).cast<std::string>() +
            ", text_confidence=" + py::repr(py::float_(p.reading->confidence)).cast<std::string>();
    return text + ")";
}

constexpr const char* ModuleDoc = R"(Licence-plate localization for pictures held in NumPy arrays.

The two localizers of plate-localize and its plate reader, on frames as OpenCV gives them:

  find_plates(image)       the plates in the image's own pixels, best first: boxes, scores,
                           calibrated confidences and (read=True) their texts
  localize_density(image)  the edge-density engine's whole run on the image fitted to its
                           384 x 288 frame: candidates, windows and result image
  read_image(path)         a PNG, JPEG or BMP file through the project's own reader, in colour
                           or (gray=True) as the command line's finder reads it
  Localizer()              an object that keeps its buffers from call to call

An image is a uint8 array: H x W (gray), H x W x 3 in OpenCV's BGR order (channels="rgb" for
RGB) or H x W x 4 (the fourth sample, alpha, is ignored). Its rows are read where they lie, so
they may lie anywhere (a slice of a larger frame, rows upwards); the pixels within a row must
lie side by side (image[:, ::2] is refused: numpy.ascontiguousarray makes a copy that is not).
The work runs without the interpreter's lock: threads localize in parallel, each module
function on its own thread's Localizer.
)";

constexpr const char* FindPlatesDoc =
    R"(find_plates(image, max_plates=2, localizer="characters", channels="bgr", *, read=True, region=None, model=None) -> list[Plate]

The most plate-like boxes of the image, best first, at most max_plates (1 to 100), in the
image's own pixels, each read (text, text_confidence, alternatives, region_format) unless
read=False: what plate-localize --full-decode gives for a file of these pixels.

localizer: "characters", the character-row finder on the image at its own size; or "density",
the edge-density engine on the image fitted to the 384 x 288 frame with the default parameters
(its two windows, at most two plates).
channels: "bgr" (OpenCV's order) or "rgb", for images of 3 or 4 channels.
read: read each plate's text; region: a region's name ("us", "eu", "br": its file beside the
model) or a region file, whose plate formats settle look-alike characters; model: the reader's
ONNX model file (default: the one installed with plate-localize, or the source tree's). The
module function loads them once per thread and again only when a call asks for others; a
Localizer keeps its own.

The finder and the reader read gray levels. A gray image's are its own; a colour image is
converted with OpenCV's Rec. 601 luma (cv2.COLOR_BGR2GRAY), as plate-localize converts a PNG's
or a BMP's colours: the same boxes, scores and readings as plate-localize for a PNG file of the
pixels. That luma differs slightly from a JPEG's own Y, which plate-localize reads from a JPEG
file (libjpeg decoding to gray): read_image(path, gray=True) gives those levels, and
find_plates of it plate-localize --full-decode's answer for the file itself. An image more than
twice the finder's work size (768 x 576) is averaged over whole blocks as it is read, as
plate-localize reads such a file; the boxes are given in the image's own pixels.

Raises TypeError for an argument that is no uint8 array, ValueError for an empty, 1-D or
5-channel array, one whose pixels are not side by side in its rows, one over the reader's size
limits (2^27 pixels, 65,535 a side), or a bad localizer, channels or max_plates; OSError with the
reader's message for a model or region file that cannot be loaded.)";

constexpr const char* LocalizeDensityDoc =
    R"(localize_density(image, channels="bgr", *, read=True, region=None, model=None, **parameters) -> DensityResult

The edge-density engine's run on the image fitted to the 384 x 288 frame (each direction
scaled on its own, as plate-localize fits a picture file), bit for bit what plate-localize gives
for a file with these pixels: the two candidate blocks, their windows in frame and image pixels,
the plates, and the result image.

parameters, by their command-line names (--edge-scale is edge_scale): edge_scale ("1.0"),
chain_min ("10"), chain_max ("56"), plate_width ("80"), plate_height ("20"), std_reference
("20"), gain_peak ("3"). Each is a text, handed to the engine as the command line hands it, or
a number, taken as the text Python writes for it (repr: 0.5 is "0.5"). The plates are read
as find_plates reads them (read, region and model as there; a Localizer's own), on the image's
gray levels at its own size, as plate-localize reads them.

Raises ValueError with the engine's message when a parameter stops the run (for example
"'abc' is not a valid integer value"), TypeError for an unknown parameter, and the errors of
find_plates for a bad image.)";

constexpr const char* LocalizerDoc = R"(Localizer(*, read=True, region=None, model=None)

A localizer that keeps its buffers (the gray picture, the engine's planes, the frame) and the
reader's model from call to call, reading its plates as read, region and model say (see
find_plates). Its methods find_plates and localize_density take the arguments of the module's
functions but these three. One thread uses it at a time; another thread calling the same object
waits. Raises OSError with the reader's message for a model or region file that cannot be
loaded.)";

constexpr const char* ReadImageDoc =
    R"(read_image(path, channels="bgr", *, gray=False) -> numpy.ndarray

A PNG, JPEG or BMP file (told apart by its first bytes) decoded by the project's own reader, at
its own size (large JPEGs included).

gray=False: an H x W x 3 uint8 array in BGR order (channels="rgb" for RGB), the pixels
plate-localize --full-decode decodes (PNG alpha composited over white, 16-bit samples rounded).
gray=True: an H x W uint8 array, the gray levels plate-localize's finder reads from the file
(--full-decode): a JPEG's own luma (libjpeg's Y, its colour conversion skipped), which differs
slightly from OpenCV's luma of the decoded colours; any other file's colours by that luma.
find_plates of it gives plate-localize --localizer=characters --full-decode's boxes and scores.

Raises OSError with the reader's message ("cannot open: ...", "not a PNG, JPEG or BMP image",
...), exactly as plate-localize reports it.)";

}  // namespace
}  // namespace plate::python

PYBIND11_MODULE(plate_localizer, m) {
    using namespace plate::python;
    m.doc() = ModuleDoc;

    py::class_<Plate>(m, "Plate",
                      "A plate found in an image: its box, its score and confidence, and what it "
                      "reads when it was read (None otherwise).")
        .def_property_readonly(
            "box", [](const Plate& p) { return py::make_tuple(p.x0, p.y0, p.x1, p.y1); },
            "(x0, y0, x1, y1) in the image's pixels; x1 and y1 exclusive: the box covers columns "
            "x0 to x1 - 1 and rows y0 to y1 - 1.")
        .def_readonly("score", &Plate::score,
                      "Higher is more plate-like; what it counts is the localizer's own (the "
                      "candidate block's edge count for the density localizer).")
        .def_readonly("confidence", &Plate::confidence,
                      "0 to 1: the probability, calibrated on annotated photographs, that a box "
                      "of this localizer with this score holds a plate (its centre); never lower "
                      "for a higher score.")
        .def_property_readonly(
            "text",
            [](const Plate& p) -> py::object {
                return p.reading ? py::object(py::str(p.reading->text)) : py::object(py::none());
            },
            "The registration read, capitals and digits without separators (\"ZE7421\"); \"\" "
            "when the box could not be read; None when the plate was not read (read=False).")
        .def_property_readonly(
            "text_confidence",
            [](const Plate& p) -> py::object {
                return p.reading ? py::object(py::float_(p.reading->confidence))
                                 : py::object(py::none());
            },
            "0 to 1: the calibrated probability that the text is right (0 for \"\"); None when "
            "not read.")
        .def_property_readonly(
            "alternatives",
            [](const Plate& p) -> py::object {
                if (!p.reading) return py::none();
                py::list list;
                for (const plate::reader::Alternative& a : p.reading->alternatives)
                    list.append(py::make_tuple(a.text, a.confidence));
                return list;
            },
            "The readings the reader weighed, best first, the text itself the first: "
            "[(text, confidence), ...]; None when not read.")
        .def_property_readonly(
            "region_format",
            [](const Plate& p) -> py::object {
                if (!p.reading || !p.reading->regionFormat) return py::none();
                return py::str(*p.reading->regionFormat);
            },
            "The format of the region (region=...) that the text fits, as the region file "
            "writes it (\"LLL DDDD\"); None without a region, when it fits none, or not read.")
        .def("__repr__", &PlateRepr)
        .def("__eq__", [](const Plate& a, const Plate& b) {
            return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
                   a.score == b.score && a.confidence == b.confidence && a.reading == b.reading;
        });

    py::class_<DensityResult>(m, "DensityResult",
                              "What an edge-density run gave, field for field the command line's "
                              "JSON line, and the result image.")
        .def_readonly("size", &DensityResult::size, "(width, height) of the image.")
        .def_readonly("best", &DensityResult::best,
                      "(score, column, row) of the best candidate block of 8 x 8 frame pixels.")
        .def_readonly("second", &DensityResult::second, "(score, column, row) of the second.")
        .def_readonly("frame_windows", &DensityResult::frameWindows,
                      "The two windows, [(x0, y0, x1, y1), ...] in frame pixels, inclusive, "
                      "clipped to the frame; None for one wholly outside it.")
        .def_readonly("image_windows", &DensityResult::imageWindows,
                      "The image's pixels that each window covers, inclusive; None as above.")
        .def_readonly("plates", &DensityResult::plates,
                      "The windows as plates, best first: boxes in the image's pixels with "
                      "exclusive ends, scored by their candidates, read unless read=False.")
        .def_readonly("result", &DensityResult::result,
                      "The result image, a 288 x 384 x 3 uint8 array in the input's channel "
                      "order: white but for the two windows, which show the frame's values as "
                      "the engine draws them (the pixels of plate-localize --result).");

    py::class_<Localizer>(m, "Localizer", LocalizerDoc)
        .def(py::init([](bool read, const py::object& region, const py::object& model) {
                 return std::make_unique<Localizer>(ReadingOf(read, region, model));
             }),
             py::kw_only(), py::arg("read") = true, py::arg("region") = py::none(),
             py::arg("model") = py::none())
        .def_property_readonly(
            "read", [](const Localizer& l) { return l.reading().read; },
            "Whether the plates are read.")
        .def_property_readonly(
            "region",
            [](const Localizer& l) -> py::object {
                if (l.reading().region.empty()) return py::none();
                return py::str(l.reading().region);
            },
            "The region given, or None.")
        .def_property_readonly(
            "model",
            [](const Localizer& l) -> py::object {
                if (l.reading().model.empty()) return py::none();
                return py::str(l.reading().model.string());
            },
            "The model file given, or None (the default model).")
        .def("find_plates", &Localizer::findPlates, py::arg("image"), py::arg("max_plates") = 2,
             py::arg("localizer") = "characters", py::arg("channels") = "bgr", FindPlatesDoc)
        .def("localize_density", &Localizer::localizeDensity, py::arg("image"),
             py::arg("channels") = "bgr", LocalizeDensityDoc);

    m.def(
        "find_plates",
        [](const py::object& image, int maxPlates, const std::string& localizer,
           const std::string& channels, bool read, const py::object& region,
           const py::object& model) {
            return ThreadLocalizer(read, region, model)
                .findPlates(image, maxPlates, localizer, channels);
        },
        py::arg("image"), py::arg("max_plates") = 2, py::arg("localizer") = "characters",
        py::arg("channels") = "bgr", py::kw_only(), py::arg("read") = true,
        py::arg("region") = py::none(), py::arg("model") = py::none(), FindPlatesDoc);
    m.def(
        "localize_density",
        [](const py::object& image, const std::string& channels, bool read,
           const py::object& region, const py::object& model, const py::kwargs& parameters) {
            return ThreadLocalizer(read, region, model)
                .localizeDensity(image, channels, parameters);
        },
        py::arg("image"), py::arg("channels") = "bgr", py::kw_only(), py::arg("read") = true,
        py::arg("region") = py::none(), py::arg("model") = py::none(), LocalizeDensityDoc);
    m.def("read_image", &ReadImage, py::arg("path"), py::arg("channels") = "bgr", py::kw_only(),
          py::arg("gray") = false, ReadImageDoc);
}
