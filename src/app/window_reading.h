// Reading in the window: the boxes of "字元列局部化" and of live localization are read with the
// library's reader and its default model (localize/reading_options.h), without a region. Where no
// model can be found the window localizes without reading and says so once on standard error.
#pragma once

#include <QString>
#include <vector>

#include "localize/localizer.h"
#include "localize/reading_options.h"

namespace app {

// The reading options of the window's localizers: reading on when a model is there.
const plate::localize::ReadingOptions& WindowReading();

// Sets the window's reading on the localizer; when the model cannot be loaded the localizer goes
// on without reading (the reason is written to standard error once).
void ReadAsTheWindowDoes(plate::localize::Localizer& localizer);

// What a box's label says of its reading: the text and its confidence ("ZE7421 0.93"), or an
// empty text for a plate that was not read or could not be.
QString ReadingText(const plate::localize::Plate& plate);

// The label of a box: its score, then its reading when there is one.
QString BoxLabel(double score, const QString& reading);

}  // namespace app
