// Replacing a file with new contents so that a failed write never destroys the file it replaces.
#pragma once

#include <QByteArray>
#include <stdexcept>
#include <string>

namespace app {

// "Cannot create file <name>" or "Stream write error".
class SaveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` under `path` (UTF-8, relative to the current directory) in place of any file of
// that name. The bytes go to a new file beside it, which is renamed over the old one only once it
// is completely written, so a write that fails part-way leaves the old file as it was.
// A name whose existing file may not be written (or is not a file) is refused, as is a folder in
// which no file can be created: SaveError "Cannot create file <path>". A failing write: SaveError
// "Stream write error"; the new file is removed.
void ReplaceFile(const std::string& path, const QByteArray& bytes);

}  // namespace app
