// Runs a fuzz target over files once, for compilers without libFuzzer: every argument that is a
// file is one input, every folder's files are inputs. Options (arguments starting with '-', as
// libFuzzer takes them) are ignored, so that the same command line replays a corpus either way.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path argument = argv[i];
        if (argv[i][0] == '-') continue;
        if (std::filesystem::is_directory(argument)) {
            for (const auto& entry : std::filesystem::directory_iterator(argument))
                if (entry.is_regular_file()) {
                    Run(entry.path());
                    ++inputs;
                }
        } else {
            Run(argument);
            ++inputs;
        }
    }
    std::cout << "replayed " << inputs << " inputs\n";
    // An empty corpus would make the replay a check that cannot fail.
    return inputs > 0 ? 0 : 1;
}
