#include "workload_files.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

// The control files are made from a fixed seed, so every run of the benchmark, on every
// machine, reads the same bytes. Dates to come lie after 2030 and dates passed before 2021, so
// the countdown lines keep their meaning for years; which periods hold depends on today, as it
// does for a real user.

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;

// splitmix64: tiny, fast and the same everywhere, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t below(std::uint32_t bound) {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t mixed = state_;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((mixed ^ (mixed >> 31)) % bound);
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 16> kWords = {
    "alpha",   "backup", "release", "garden",  "holiday", "server", "invoice",  "marathon",
    "lecture", "lease",  "visa",    "project", "rent",    "exam",   "birthday", "warranty",
};

// The parts one after the other; chains of string + trip a false warning of GCC 12.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts)
    joined.append(part);
  return joined;
}

// The template of `shape` with "{}" replaced by words, as many as bring it to a length
// between 40 and 120 bytes.
std::string fillShape(std::string_view shape, Random& random) {
  const std::size_t slot = shape.find("{}");
  const std::size_t target = 40 + random.below(81);
  std::string phrase(kWords[random.below(kWords.size())]);
  std::string text;
  while (true) {
    text = join({shape.substr(0, slot), phrase, shape.substr(slot + 2)});
    std::string_view word = kWords[random.below(kWords.size())];
    if (text.size() >= target || text.size() + word.size() + 1 > 120)
      return text;
    phrase.append(" ").append(word);
  }
}

constexpr std::array<std::string_view, 4> kPastShapes = {
    "Together for %DPAST %DTOKEN (%MPAST %MTOKEN), {}",
    "Server %QUOTE{}%QUOTE up for %HPAST %HTOKEN",
    "{} began %DPAST %DTOKEN ago",
    "%MPAST %MTOKEN and %DPAST %DTOKEN since the {}",
};
constexpr std::array<std::string_view, 4> kComingShapes = {
    "Retirement in %DREMAIN %DTOKEN, about %MREMAIN %MTOKEN; {}",
    "{} in %HREMAIN %HTOKEN",
    "%QUOTE{}%QUOTE in %DREMAIN %DTOKEN",
    "Only %DREMAIN %DTOKEN (%HREMAIN %HTOKEN) left until the {}",
};

// One countdown line. With `refusals`, about one in 500 asks for the days remaining to a date
// passed, which the program refuses.
std::string countdownLine(Random& random, const std::string& fileName, bool refusals) {
  bool past = random.below(2) == 0;
  bool refused = random.below(500) == 0 && refusals;
  const auto& shapes = past != refused ? kPastShapes : kComingShapes;
  std::string pattern = fillShape(shapes[random.below(shapes.size())], random);
  // One draw per statement: the order in which arguments are evaluated is not fixed.
  std::string day = std::to_string(1 + random.below(28));
  std::string month = std::to_string(1 + random.below(12));
  std::string year = std::to_string(past ? 1950 + random.below(71) : 2031 + random.below(60));
  return join({"\"", pattern, "\",", day, "/", month, "/", year, ",", fileName});
}

struct PeriodShape {
  std::string_view pattern;
  std::string_view glyphs;
  std::string_view start;
  std::string_view end;
};

// Relative periods as people use them: most hold every day, some only part of the year or the
// month, and a few never.
constexpr std::array<PeriodShape, 8> kPeriodShapes = {{
    {"Year %PERCENTS% [%PROGRESS1] {}", "-#", "1/1/0", "31/12/0"},
    {"Month [%PROGRESS2] %DREMAIN %DRTOKEN left for {}", ".|", "1/0/0", "99/0/0"},
    {"School year %PERCENTS% [%PROGRESS1] %MREMAIN %MRTOKEN to go, {}", "_#", "1/9/-1", "31/5/0"},
    {"Next bill for the {} in %DREMAIN %DRTOKEN (%HREMAIN %HRTOKEN)", "..", "25/-1/0", "24/0/0"},
    {"Month-end close of the {} running for %HPAST %HPTOKEN", "..", "-6/0/0", "0/0/0"},
    {"Summer %PERCENTS% %PROGRESS2 {}", "-*", "1/6/0", "31/8/0"},
    {"First quarter %PERCENTS% [%PROGRESS1] %DPAST %DPTOKEN, {}", "-=", "1/1/0", "31/3/0"},
    {"Project {} %PERCENTS% done, %DREMAIN %DRTOKEN left", "..", "1/1/2019", "31/12/2020"},
}};

// One period line. With `refusals`, about one in 500 has a width that is no number and is
// refused.
std::string periodLine(Random& random, const std::string& fileName, bool refusals) {
  const PeriodShape& shape = kPeriodShapes[random.below(kPeriodShapes.size())];
  bool refused = random.below(500) == 0 && refusals;
  std::string width = refused ? "ten" : std::to_string(10 + random.below(51));
  std::string pattern = fillShape(shape.pattern, random);
  return join({"\"", pattern, "\" \"", shape.glyphs, "\",", width, ",", shape.start, ",", shape.end,
               ",", fileName});
}

// Between the entries stand a few comments and empty lines, as in a file kept by hand.
// Returns the bytes written.
std::size_t writeEntry(std::ofstream& out, Random& random, const std::string& entry,
                       std::string_view lineEnd) {
  std::string text;
  if (random.below(40) == 0)
    text = join({"; ", kWords[random.below(kWords.size())], " entries follow", lineEnd});
  if (random.below(200) == 0)
    text.append(lineEnd);
  text.append(entry).append(lineEnd);
  out << text;
  return text.size();
}

std::string statusFileName(Random& random, std::uint32_t files = 1000) {
  char name[32];
  std::snprintf(name, sizeof name, "status-%04u.txt", random.below(files));
  return name;
}

}  // namespace

void writeTypicalAtScale(const fs::path& folder) {
  Random random(1);
  std::ofstream dates(folder / "dates.ctl", std::ios::binary);
  for (int entry = 0; entry < 200000; ++entry)
    writeEntry(dates, random, countdownLine(random, statusFileName(random), true), "\r\n");
  std::ofstream periods(folder / "periods.ctl", std::ios::binary);
  for (int entry = 0; entry < 200000; ++entry)
    writeEntry(periods, random, periodLine(random, statusFileName(random), true), "\n");
}

void writeLargeTypical(const fs::path& folder, std::uintmax_t bytesPerFile, std::uint32_t files) {
  Random random(5);
  std::ofstream dates(folder / "dates.ctl", std::ios::binary);
  for (std::uintmax_t written = 0; written < bytesPerFile;)
    written += writeEntry(dates, random, countdownLine(random, statusFileName(random, files), true),
                          "\r\n");
  std::ofstream periods(folder / "periods.ctl", std::ios::binary);
  for (std::uintmax_t written = 0; written < bytesPerFile;)
    written +=
        writeEntry(periods, random, periodLine(random, statusFileName(random, files), true), "\n");
}

void writeOneFilePerEntry(const fs::path& folder) {
  Random random(2);
  std::ofstream dates(folder / "dates.ctl", std::ios::binary);
  for (int entry = 0; entry < 20000; ++entry) {
    char name[32];
    std::snprintf(name, sizeof name, "out/e%05d.txt", entry);
    // No refusals, so that every entry really has its file.
    dates << countdownLine(random, name, false) << "\r\n";
  }
  std::ofstream periods(folder / "periods.ctl", std::ios::binary);
}

std::vector<std::string> typicalCountdownLines(int count) {
  Random random(3);
  std::vector<std::string> lines;
  for (int line = 0; line < count; ++line)
    lines.push_back(countdownLine(random, statusFileName(random), false));
  return lines;
}

std::vector<std::string> typicalPeriodLines(int count) {
  Random random(4);
  std::vector<std::string> lines;
  for (int line = 0; line < count; ++line)
    lines.push_back(periodLine(random, statusFileName(random), false));
  return lines;
}

void copyExamples(const fs::path& examples, const fs::path& folder) {
  fs::copy_file(examples / "dates.ctl", folder / "dates.ctl");
  fs::copy_file(examples / "periods.ctl", folder / "periods.ctl");
}

std::uintmax_t controlFileBytes(const fs::path& folder) {
  return fs::file_size(folder / "dates.ctl") + fs::file_size(folder / "periods.ctl");
}

}  // namespace ostrel::bench
