/*
 * Writes a one-convolution ONNX model byte by byte, without the protobuf library. Each message is
 * built in a string of its own and then put into its parent as a length-prefixed field, so the
 * work runs from the innermost message outwards: tensors and attributes, node, graph, file.
 * BrightReadsA supplies weights whose scores can be worked out by hand, and WriteOnnx turns such a
 * model into a file.
 */
#include "tiny_model.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace plate::reader::test {

namespace {

// The kernel covers the input's full height and is also the stride, so each step sees its own 4
// columns: 128 / 4 = 32 steps.
constexpr int KernelHeight = 32, KernelWidth = 4;

// The few protocol-buffer encodings an ONNX file needs.
void Varint(std::string& out, std::uint64_t value) {
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02.
    while (value >= 0x80) {
        out += char((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += char(value);
}
void VarintField(std::string& out, int field, std::int64_t value) {
    // A field's key is its number times 8 plus the wire type, here 0 for a varint.
    Varint(out, std::uint64_t(field) << 3);
    Varint(out, std::uint64_t(value));
}
void BytesField(std::string& out, int field, const std::string& bytes) {
    // Wire type 2: a byte count, then the bytes.
    Varint(out, (std::uint64_t(field) << 3) | 2);
    Varint(out, bytes.size());
    out += bytes;
}

// The product of dims must equal the number of values; nothing here checks it.
std::string FloatTensor(const std::string& name, const std::vector<std::int64_t>& dims,
                        const std::vector<float>& values) {
    std::string tensor;
    for (std::int64_t d : dims) VarintField(tensor, 1, d);
    VarintField(tensor, 2, 1);  // FLOAT
    BytesField(tensor, 8, name);
    std::string raw(values.size() * sizeof(float), '\0');
    std::memcpy(raw.data(), values.data(), raw.size());  // little-endian, as ONNX stores it
    BytesField(tensor, 9, raw);
    return tensor;
}

std::string FloatValueInfo(const std::string& name, const std::vector<std::int64_t>& dims) {
    std::string shape;
    // Each dimension is a message of its own, and their order in the shape is the order of the
    // axes.
    for (std::int64_t d : dims) {
        std::string dimension;
        VarintField(dimension, 1, d);
        BytesField(shape, 1, dimension);
    }
    std::string tensorType;
    VarintField(tensorType, 1, 1);  // FLOAT
    BytesField(tensorType, 2, shape);
    std::string type;
    BytesField(type, 1, tensorType);
    std::string info;
    BytesField(info, 1, name);
    BytesField(info, 2, type);
    return info;
}

std::string IntsAttribute(const std::string& name, const std::vector<std::int64_t>& values) {
    std::string attribute;
    BytesField(attribute, 1, name);
    for (std::int64_t v : values) VarintField(attribute, 8, v);
    VarintField(attribute, 20, 7);  // INTS
    return attribute;
}

}  // namespace

TinyModel BrightReadsA() {
    TinyModel model;
    model.weights.assign(std::size_t(model.classes) * KernelHeight * KernelWidth, 0.0f);
    model.biases.assign(model.classes, -10.0f);
    model.biases[0] = 0;
    // Class 1, 'A', begins at index 128, after the blank's weights. Each weight is 8 / 128 =
    // 0.0625, so an all-bright step scores 8 - 4 = 4 and beats the blank's 0, while a dark one
    // scores -4 and loses.
    for (int i = 0; i < KernelHeight * KernelWidth; ++i)
        model.weights[KernelHeight * KernelWidth + i] = 8.0f / (KernelHeight * KernelWidth);
    model.biases[1] = -4;
    return model;
}

void WriteOnnx(const TinyModel& model, const std::filesystem::path& path) {
    std::string node;
    // Conv takes its inputs by position: data, weights, biases. The names must match those of the
    // initializers and the graph's input below.
    BytesField(node, 1, "input");
    BytesField(node, 1, "weights");
    BytesField(node, 1, "biases");
    BytesField(node, 2, "logits");
    BytesField(node, 3, "steps");
    BytesField(node, 4, "Conv");
    BytesField(node, 5, IntsAttribute("kernel_shape", {KernelHeight, KernelWidth}));
    BytesField(node, 5, IntsAttribute("strides", {KernelHeight, KernelWidth}));

    std::string graph;
    BytesField(graph, 1, node);
    BytesField(graph, 2, "tiny");
    // A caller that changes classes must resize weights and biases too, as the shapes come from
    // classes.
    BytesField(
        graph, 5,
        FloatTensor("weights", {model.classes, 1, KernelHeight, KernelWidth}, model.weights));
    BytesField(graph, 5, FloatTensor("biases", {model.classes}, model.biases));
    BytesField(graph, 11, FloatValueInfo("input", {1, 1, 32, 128}));
    BytesField(graph, 12, FloatValueInfo("logits", {1, model.classes, 1, 32}));

    std::string opset;
    VarintField(opset, 2, 11);
    std::string file;
    VarintField(file, 1, 7);  // IR version
    BytesField(file, 2, "plate reader tests");
    BytesField(file, 7, graph);
    BytesField(file, 8, opset);

    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), std::streamsize(file.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace plate::reader::test
