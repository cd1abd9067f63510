// Reading in the window: the boxes of "字元列局部化" and of live localization are read with the
// library's reader (localize/reading_options.h), with the model and region that the command line
// gave (--model, --region) and that the region menu changes. Without a model given, the default
// one is used; where none can be found the window localizes without reading and says so once on
// standard error. The window's reading lives on the GUI thread: every localizer it makes copies
// it, so that a live run never sees it change under it.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "localize/localizer.h"
#include "localize/reading_options.h"

namespace app {

// The reading options of the window's localizers: reading on when a model is there.
const plate::localize::ReadingOptions& WindowReading();

// The reader's model at `model` (empty: the default one), loaded once to check it. Throws
// std::runtime_error with what is wrong: no default model (the message says how to give one), or
// the reader's message naming the file.
std::filesystem::path CheckedModel(const QString& model);

// The region `region` (a name found beside `model`, or a region file's path), loaded once to check
// it. Throws std::runtime_error with the library's message: the places looked in and the regions
// there, or the file's line that is wrong.
void CheckRegion(const std::string& region, const std::filesystem::path& model);

// The window's reading from now on: `options.model` and `options.region` as checked above.
void SetWindowReading(const plate::localize::ReadingOptions& options);

// The window's region from now on: a region name, a region file's path, or empty for none.
// Localizers made from now on read with it; those made before keep theirs.
void SetWindowRegion(const std::string& region);

// Sets the window's reading on the localizer; when the model cannot be loaded the localizer goes
// on without reading (the reason is written to standard error once).
void ReadAsTheWindowDoes(plate::localize::Localizer& localizer);

// What a box's label says of its reading: the text and its confidence ("ZE7421 0.93"), or an
// empty text for a plate that was not read or could not be.
QString ReadingText(const plate::localize::Plate& plate);

// The label of a box: its score, then its reading when there is one.
QString BoxLabel(double score, const QString& reading);

}  // namespace app
