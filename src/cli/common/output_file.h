// Every file the command line writes (result images, stage dumps, the sample scene) is written
// whole or not at all: into a temporary file in the same folder, renamed over the target once
// every byte is written. A full disk, a failed write or an interruption by SIGINT or SIGTERM
// leaves the target as it was (absent, or its earlier contents) and no temporary file behind,
// so that no reader ever takes a truncated image or plane for a finished one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace plate::cli {

// Creates or replaces `path` with exactly these bytes. Throws picture::ImageError
// ("cannot create file PATH: ...", "cannot write file PATH: ...").
void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Makes SIGINT and SIGTERM remove the temporary files being written before the program ends
// as the signal would have ended it. Called once by main(); without it, an interrupted write
// leaves its temporary file (a name starting with '.', never the target itself).
void RemoveTemporaryFilesOnSignals();

}  // namespace plate::cli
