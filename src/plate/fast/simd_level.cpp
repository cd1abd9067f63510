#include "plate/fast/simd_level.h"

#include <array>
#include <iterator>
#include <utility>

#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

// Each vector level's entry points, filled in its own translation unit (simd/kernels_*.cpp).
namespace avx2 {
extern const KernelTable Kernels;
}
namespace avx512 {
extern const KernelTable Kernels;
}

namespace {

struct LevelEntry {
    SimdLevel level;
    std::string_view name;
    bool (*supported)();  // whether this processor has the level's instructions
    const KernelTable* kernels;
};

constexpr KernelTable NoVectorKernels{};  // the scalar level: the plain C++ of every stage

#if defined(__x86_64__) && defined(__GNUC__)
#define PLATE_CPU_HAS(feature) __builtin_cpu_supports(feature)
#else
#define PLATE_CPU_HAS(feature) false
#endif

// Every level, in the order of SimdLevel, widest last. A new level is a row here, with its
// enumerator and its translation unit of kernels (compiled with its instruction set's options in
// src/plate/CMakeLists.txt).
constexpr LevelEntry Levels[] = {
    {SimdLevel::Scalar, "scalar", [] { return true; }, &NoVectorKernels},
    {SimdLevel::Avx2, "avx2", [] { return PLATE_CPU_HAS("avx2") && PLATE_CPU_HAS("fma"); },
     &avx2::Kernels},
    {SimdLevel::Avx512, "avx512",
     [] {
         return PLATE_CPU_HAS("avx512f") && PLATE_CPU_HAS("avx512dq") &&
                PLATE_CPU_HAS("avx512bw") && PLATE_CPU_HAS("avx512vl") && PLATE_CPU_HAS("fma");
     },
     &avx512::Kernels},
};

#undef PLATE_CPU_HAS

static_assert(std::size(Levels) == std::size(AllSimdLevels));
static_assert([] {
    for (std::size_t i = 0; i < std::size(Levels); ++i)
        if (Levels[i].level != AllSimdLevels[i] || static_cast<std::size_t>(Levels[i].level) != i)
            return false;
    return true;
}());

}  // namespace

bool SimdLevelSupported(SimdLevel level) {
    const auto i = static_cast<std::size_t>(level);
    return i < std::size(Levels) && Levels[i].supported();
}

SimdLevel DetectedSimdLevel() {
    static const SimdLevel detected = [] {
        for (std::size_t i = std::size(Levels); i-- > 0;)
            if (Levels[i].supported()) return Levels[i].level;
        return SimdLevel::Scalar;
    }();
    return detected;
}

std::string_view SimdLevelName(SimdLevel level) {
    const auto i = static_cast<std::size_t>(level);
    return i < std::size(Levels) ? Levels[i].name : "";
}

namespace {
template <std::size_t... I>
constexpr std::array<const KernelTable*, sizeof...(I)> TablesOf(std::index_sequence<I...>) {
    return {Levels[I].kernels...};
}
}  // namespace

constinit const std::array<const KernelTable*, std::size(AllSimdLevels)> KernelTables =
    TablesOf(std::make_index_sequence<std::size(Levels)>{});

}  // namespace plate::fast
