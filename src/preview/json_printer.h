#pragma once

#include <string>

#include "preview/preview_day.h"

namespace ostrel {

/// The day as one line of JSON, ended by LF: its date, hour and status, the messages after the
/// banner, the files in the order they would be written (only those that would be created or
/// changed with `changesOnly`), and the notes. Every text is decoded from code page 866.
std::string jsonOfDay(const DayPreview& day, bool changesOnly);

}  // namespace ostrel
