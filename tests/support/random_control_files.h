#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "calendar/clock_reading.h"
#include "support/fake_file_system.h"

namespace ostrel::testing {

/// Output names the random lines use: plain ones, two spellings of one file, a folder that
/// may or may not be there, and names no file can have ("", a control file, a zero byte).
/// A folder `sub`, a link and a dangling link are for the folders tests set up on a disk.
extern const std::vector<std::string> kRandomOutputNames;

/// "dates.ctl" and "periods.ctl" of `lines` random lines each, dated around the days of
/// randomDays: countdowns on both sides of them, periods of every relative form, some lines
/// refused, some warned about, some comments and empty lines, code page 866 words and glyphs.
Files randomControlFiles(std::mt19937& engine, std::size_t lines);

/// Days and hours from 2023 to 2030 that the moving dates turn on (ends of months and years,
/// leap days, 1 September), and `count` more chosen at random.
std::vector<ClockReading> randomDays(std::mt19937& engine, std::size_t count);

}  // namespace ostrel::testing
