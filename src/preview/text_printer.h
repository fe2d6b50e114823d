#pragma once

#include <cstddef>

#include "preview/preview_day.h"
#include "preview/preview_output.h"

namespace ostrel {

/// How the days are printed as text.
struct TextChoices {
  bool raw = false;          // the bytes as they would be written, not UTF-8
  bool changesOnly = false;  // only files that would be created or changed, old text too
  bool severalDays = false;  // a heading for each day; only the files that change
};

/// Prints the files of `day`, each under a heading that tells what the run would do with it,
/// then the messages it would print; its notes go to standard error, each after the message
/// it belongs to. `index` counts the days from 0.
void printDayText(const DayPreview& day, std::size_t index, const TextChoices& choices,
                  PreviewOutput& output);

}  // namespace ostrel
