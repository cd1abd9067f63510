/*
 * Looks localizers up in one constant table by method, command-line name or live key, comparing
 * names exactly, case included.
 */
#include "localize/methods.h"

#include <array>

namespace plate::localize {

namespace {

// The spans, references and string views given out point into this table, which lasts as long as
// the program.
constexpr std::array<MethodEntry, 2> Table = {{
    {Method::EdgeDensity, "density", "邊緣密度", "edge-density", false},
    {Method::CharacterRows, "characters", "字元列", "character-rows", true},
}};

}  // namespace

std::span<const MethodEntry> Methods() { return Table; }

const MethodEntry& EntryOf(Method method) {
    for (const MethodEntry& entry : Table)
        if (entry.method == method) return entry;
    // Reached only by a value outside the enumeration; a reference has to be returned all the
    // same.
    return Table.front();  // every enumerator has its row
}

std::optional<Method> MethodOfCommandLineName(std::string_view name) {
    for (const MethodEntry& entry : Table)
        if (entry.commandLineName == name) return entry.method;
    return std::nullopt;
}

std::optional<Method> MethodOfLiveKey(std::string_view key) {
    for (const MethodEntry& entry : Table)
        if (entry.liveKey == key) return entry.method;
    return std::nullopt;
}

}  // namespace plate::localize
