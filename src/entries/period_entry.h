#pragma once

#include <optional>

#include "entries/entry_handler.h"

namespace ostrel {

/// Handles one "periods.ctl" line: "template" "bm",width,D/M/Y,D/M/Y,file name. Tries
/// handleCommonPeriodLine, then takes the full way.
LineVerdict handlePeriodLine(const ShortText& line, const ClockReading& clock,
                             OutputCollections& output);

/// Handles the line most lines are, in one walk over it, as the full way would: one that
/// opens with the double quote, with two bar glyphs, a plain width and plain dates with no
/// month above 12, a period that holds on some day, a template of ASCII bytes whose every "%"
/// with a letter after it is one name of the set, glyphs that do not look like UTF-8 where a bar
/// is drawn, no ";" in the file name, and, where the period holds today, fills that one walk
/// makes as filling one name after the other would. Nothing is refused or warned of on such a
/// line: its verdict (accepted; out of memory where addOutputLine said so). Nothing, with nothing
/// done, for any other line.
std::optional<LineVerdict> handleCommonPeriodLine(const ShortText& line, const ClockReading& clock,
                                                  OutputCollections& output);

/// The full way alone, every rule applied on its own: what handlePeriodLine gives for every
/// line.
LineVerdict handlePeriodLineInFull(const ShortText& line, const ClockReading& clock,
                                   OutputCollections& output);

}  // namespace ostrel
