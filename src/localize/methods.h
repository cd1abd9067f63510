// The localizers this tool offers, in one table that every front end reads: the window's menu and
// its --live option, plate-localize's and plate-evaluate's --localizer. A localizer joins all of
// them with one row here and one case in MakeLocalizer.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace plate::localize {

enum class Method {
    EdgeDensity,    // the engine: edge density of the 384 x 288 frame
    CharacterRows,  // the finder: rows of character-like glyphs at the picture's own size
};

struct MethodEntry {
    Method method;
    std::string_view commandLineName;  // plate-localize and plate-evaluate: --localizer=NAME
    std::string_view menuText;         // the window's menu, UTF-8
    std::string_view liveKey;          // the window: --live=KEY
    // Where the localizer reads a picture file: at its own size (the finder), or fitted to the
    // 384 x 288 frame by the picture loader (the engine, which sees nothing else).
    bool readsPictureAtOwnSize;
};

// Every localizer, in the order of the window's menu; the first is the window's default and
// plate-localize's.
std::span<const MethodEntry> Methods();
const MethodEntry& EntryOf(Method method);

// The method of a command-line name or a --live key; none for anything else.
std::optional<Method> MethodOfCommandLineName(std::string_view name);
std::optional<Method> MethodOfLiveKey(std::string_view key);

}  // namespace plate::localize
