#pragma once

#include <optional>

#include "entries/entry_handler.h"

namespace ostrel {

/// Handles one "dates.ctl" line: "template",D/M/Y,file name. Tries handleCommonCountdownLine,
/// then takes the full way.
LineVerdict handleCountdownLine(const ShortText& line, const ClockReading& clock,
                                OutputCollections& output);

/// Handles the line most lines are, in one walk over it, as the full way would: one that
/// opens with the double quote, with a plain date in the calendar and of a full year, a
/// template of ASCII bytes whose every "%" with a letter after it is one name of the set, no
/// ";" in the file name, counts that go the way the names ask, and fills that one walk makes
/// as filling one name after the other would. Nothing is refused or warned of on such a line.
/// Its verdict is then that of an accepted line (out of memory where addOutputLine said so);
/// nothing, with nothing done, for any other line.
std::optional<LineVerdict> handleCommonCountdownLine(const ShortText& line,
                                                     const ClockReading& clock,
                                                     OutputCollections& output);

/// The full way alone, every rule applied on its own: what handleCountdownLine gives for
/// every line.
LineVerdict handleCountdownLineInFull(const ShortText& line, const ClockReading& clock,
                                      OutputCollections& output);

}  // namespace ostrel
