// The shipped binary on faults and hostile input. Every run must end with the documented messages
// and exit status (a run killed by a signal reports -1 and fails each comparison), and every file
// that no accepted entry names must keep its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/banner.h"
#include "support/binary_runner.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using testing::BinaryResult;
using testing::filesHere;
using testing::runShippedBinary;
using testing::TemporaryDirectory;
using testing::writeBytes;
using FileMap = std::map<std::string, std::string>;

const std::string kBanner(testing::kBanner);

// Present before every run. Short names are the likeliest for a hostile line to produce.
const FileMap kSentinels = {
    {"1", "one\r\n"},
    {"_", "underscore"},
    {"a", "a\0b\xFF"s},
    {"x.txt", "x\r\n"},
    {"sentinel.txt", std::string(1000, 's')},
};

void writeSentinels() {
  for (const auto& [name, bytes] : kSentinels)
    writeBytes(name, bytes);
}

FileMap withSentinels(FileMap files) {
  files.insert(kSentinels.begin(), kSentinels.end());
  return files;
}

std::set<std::string> directoriesHere() {
  std::set<std::string> directories;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (entry.is_directory())
      directories.insert(entry.path().lexically_relative(".").generic_string());
  }
  return directories;
}

// Equal bytes; on a difference it shows where it starts, not megabytes of messages.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected)
    return ::testing::AssertionSuccess();
  auto difference = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  std::size_t at = static_cast<std::size_t>(difference.first - actual.begin());
  std::size_t from = at < 60 ? 0 : at - 60;
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << " (sizes " << actual.size() << " and "
         << expected.size()
         << ")\n  actual:   " << ::testing::PrintToString(actual.substr(from, 160))
         << "\n  expected: " << ::testing::PrintToString(expected.substr(from, 160));
}

// Bytes from a fixed seed, without the `excluded` ones. The engine's words are the same on every
// platform, the standard distributions are not, so the words are cut into bytes here.
std::string randomBytes(std::mt19937& engine, std::size_t count, std::string_view excluded) {
  std::array<bool, 256> allowed;
  allowed.fill(true);
  for (char byte : excluded)
    allowed[static_cast<unsigned char>(byte)] = false;
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    std::uint32_t word = engine();
    for (int shift = 0; shift < 32 && filled < count; shift += 8) {
      unsigned char byte = static_cast<unsigned char>(word >> shift);
      bytes[filled] = static_cast<char>(byte);
      filled += allowed[byte] ? 1 : 0;  // an excluded byte is written over by the next one
    }
  }
  return bytes;
}

// Every entry of either kind needs a D/M/Y date field, so without any "/" no line can be accepted
// and each line that is neither empty nor a comment must be refused.
constexpr std::string_view kNoSlashNoSub = "/\x1A";
constexpr std::string_view kNoSlashNoLineEnd = "/\r\n\x1A";

// The messages of a control file none of whose lines can be accepted, by the reading rules: CR, LF
// or CR LF end a line, SUB ends the file, a line beginning with ";" is a comment.
std::string refusalsOfEveryLine(std::string_view bytes, const std::string& refusalText,
                                const std::string& fileName) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::string messages;
  std::uint64_t lineNumber = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
      ++end;
    ++lineNumber;
    if (end > start && bytes[start] != ';')
      messages.append(refusalText)
          .append(std::to_string(lineNumber))
          .append(" in ")
          .append(fileName)
          .append(".\r\n");
    start = end + 1;
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
      ++start;
  }
  return messages;
}

// Nothing from a SUB on may be read; these lines would overwrite sentinels.
const std::string kDatesLineAfterSub = "\x1A\r\n\"overwritten\",1/1/2000,a\r\n";
const std::string kPeriodsLineAfterSub = "\x1A\r\n\"overwritten\" \"-#\",5,1/1/0,31/12/0,1\r\n";

// Random bytes with a CR LF pair across every 4 KiB boundary, so that whatever power-of-two
// block size the file is read in, some pair is split between two reads.
std::string tenMegabytesOfRandomBytes(std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::string bytes = randomBytes(engine, 10'000'000, kNoSlashNoSub);
  for (std::size_t boundary = 4096; boundary < bytes.size(); boundary += 4096) {
    bytes[boundary - 1] = '\r';
    bytes[boundary] = '\n';
  }
  return bytes;
}

std::optional<std::string> tenMegabytesOfDates() {
  return tenMegabytesOfRandomBytes(20240315) + kDatesLineAfterSub;
}

std::optional<std::string> tenMegabytesOfPeriods() {
  return tenMegabytesOfRandomBytes(20240316) + kPeriodsLineAfterSub;
}

// Each 255 bytes long, so each one fills a line exactly; the line ends vary. There are more than
// 65535 of them, so the line numbers in the messages must go past that without wrapping.
std::optional<std::string> hundredThousandGarbageLines() {
  std::mt19937 engine(20240317);
  const char* lineEnds[] = {"\r\n", "\n", "\r"};
  std::string lines;
  lines.reserve(100'000 * 257);
  for (int line = 0; line < 100'000; ++line) {
    lines += randomBytes(engine, 255, kNoSlashNoLineEnd);
    lines += lineEnds[engine() % 3];
  }
  return lines;
}

std::optional<std::string> missing() {
  return std::nullopt;
}

struct HostileInput {
  const char* label;
  std::optional<std::string> (*dates)();
  std::optional<std::string> (*periods)();
};

void PrintTo(const HostileInput& input, std::ostream* stream) {
  *stream << input.label;
}

class HostileControlFiles : public ::testing::TestWithParam<HostileInput> {};

TEST_P(HostileControlFiles, RefuseEveryLineAndTouchNoFile) {
  TemporaryDirectory directory;
  writeSentinels();
  std::string expected = kBanner;
  int expectedStatus = 0;
  auto account = [&](const std::optional<std::string>& bytes, const std::string& fileName,
                     const std::string& refusalText, int refusalFlag, int openFailureValue) {
    if (!bytes) {
      expected += "Can't open " + fileName + ".\r\n";
      expectedStatus += openFailureValue;
      return;
    }
    writeBytes(fileName, *bytes);
    std::string refusals = refusalsOfEveryLine(*bytes, refusalText, fileName);
    expectedStatus |= refusals.empty() ? 0 : refusalFlag;
    expected += refusals;
  };
  account(GetParam().dates(), "dates.ctl", "Wrong format or date at line ", 2, 8);
  account(GetParam().periods(), "periods.ctl", "Wrong format or period at line ", 4, 16);

  BinaryResult result = runShippedBinary();
  EXPECT_TRUE(sameBytes(result.standardOutput, expected));
  EXPECT_EQ(result.exitStatus, expectedStatus);
  EXPECT_EQ(filesHere(), kSentinels);
  EXPECT_EQ(directoriesHere(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileControlFiles,
                         ::testing::Values(HostileInput{"TenMegabytesOfRandomBytes",
                                                        tenMegabytesOfDates, tenMegabytesOfPeriods},
                                           HostileInput{"HundredThousandLinesOf255Bytes", missing,
                                                        hundredThousandGarbageLines}),
                         [](const ::testing::TestParamInfo<HostileInput>& info) {
                           return info.param.label;
                         });

struct WriteFault {
  const char* label;
  std::string fileName;
  std::vector<std::string> directories;  // made before the run, each holding a file
  bool needsDevFull;
};

void PrintTo(const WriteFault& fault, std::ostream* stream) {
  *stream << fault.label;
}

class OutputFileFaults : public ::testing::TestWithParam<WriteFault> {};

// The failing name sorts before "ok.txt", so the run must go on writing after the failure.
TEST_P(OutputFileFaults, ReportTheNameAndWriteTheOthers) {
  const WriteFault& fault = GetParam();
  if (fault.needsDevFull) {
#ifdef __linux__
    if (!std::filesystem::exists("/dev/full"))
      GTEST_SKIP() << "this system has no /dev/full";
#else
    GTEST_SKIP() << "/dev/full is a Linux device";
#endif
  }
  TemporaryDirectory directory;
  writeSentinels();
  FileMap expectedFiles = withSentinels({{"ok.txt", "kept\r\nkept too\r\n"}});
  for (const std::string& folder : fault.directories) {
    std::filesystem::create_directory(folder);
    writeBytes(folder + "/inside.txt", "inside");
    expectedFiles[folder + "/inside.txt"] = "inside";
  }
  writeBytes("dates.ctl",
             "\"lost\",1/1/2000," + fault.fileName + "\r\n\"kept\",1/1/2000,ok.txt\r\n");
  writeBytes("periods.ctl", "\"kept too\" \"-#\",5,1/1/0,31/12/0,ok.txt\r\n");

  BinaryResult result = runShippedBinary();
  EXPECT_EQ(result.standardOutput, kBanner + "Error: Can't write to " + fault.fileName + ".\r\n");
  EXPECT_EQ(result.exitStatus, 64);
  EXPECT_EQ(filesHere(), expectedFiles);
  EXPECT_EQ(directoriesHere(),
            std::set<std::string>(fault.directories.begin(), fault.directories.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputFileFaults,
    ::testing::Values(WriteFault{"NameInAMissingDirectory", "missing/out.txt", {}, false},
                      WriteFault{"NameOfAnExistingDirectory", "folder", {"folder"}, false},
                      WriteFault{"DeviceThatIsAlwaysFull", "/dev/full", {}, true}),
    [](const ::testing::TestParamInfo<WriteFault>& info) { return info.param.label; });

// On Linux a directory opens and fails on the first read; elsewhere it fails to open. Either way
// it is a control file that cannot be opened, and the other one is read and written as usual.
TEST(Faults, ControlFileThatIsADirectory) {
  struct Case {
    const char* label;
    bool datesIsDirectory;
    bool periodsIsDirectory;
    std::string messages;
    int exitStatus;
    FileMap written;
  };
  const Case cases[] = {
      {"dates.ctl", true, false, "Can't open dates.ctl.\r\n", 8, {{"out.txt", "period\r\n"}}},
      {"periods.ctl", false, true, "Can't open periods.ctl.\r\n", 16, {{"out.txt", "date\r\n"}}},
      {"both", true, true, "Can't open dates.ctl.\r\nCan't open periods.ctl.\r\n", 24, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory directory;
    writeSentinels();
    if (c.datesIsDirectory)
      std::filesystem::create_directory("dates.ctl");
    else
      writeBytes("dates.ctl", "\"date\",1/1/2000,out.txt\r\n");
    if (c.periodsIsDirectory)
      std::filesystem::create_directory("periods.ctl");
    else
      writeBytes("periods.ctl", "\"period\" \"-#\",5,1/1/0,31/12/0,out.txt\r\n");

    BinaryResult result = runShippedBinary();
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(filesHere(), withSentinels(c.written));
  }
}

// Only the first 255 bytes of a line are read. A line whose rest is spaces reads as its first
// 255 bytes; any other rest, quotes, commas and slashes included, would cut the file name, so
// the line is refused; neither may start a line of its own.
TEST(Faults, LinesOfOneHundredKilobytes) {
  TemporaryDirectory directory;
  writeSentinels();
  std::mt19937 engine(20240318);
  auto longLine = [&](std::string head, bool randomRest) {
    head.resize(255, ' ');
    return head +
           (randomRest ? randomBytes(engine, 100'000, "\r\n\x1A") : std::string(100'000, ' '));
  };
  writeBytes("dates.ctl", longLine("\"first %QUOTE\",1/1/2000,long.txt", false) + "\r\n" +
                              longLine("\"first %QUOTE\",1/1/2000,long.txt", true) + "\n" +
                              "\"third\",1/1/2000,long.txt\r");
  writeBytes("periods.ctl", longLine("\"period %QUOTE\" \"-#\",5,1/1/0,31/12/0,long.txt", false) +
                                "\r" + longLine(";comment", true) + "\r\n" +
                                std::string(100'000, 'z') + "\r\n" +
                                "\"last\" \"-#\",5,1/1/0,31/12/0,long.txt");

  BinaryResult result = runShippedBinary();
  EXPECT_EQ(result.standardOutput, kBanner +
                                       "Wrong format or date at line 2 in dates.ctl.\r\n"
                                       "Wrong format or period at line 3 in periods.ctl.\r\n");
  EXPECT_EQ(result.exitStatus, 6);
  EXPECT_EQ(filesHere(),
            withSentinels({{"long.txt", "first \"\r\nthird\r\nperiod \"\r\nlast\r\n"}}));
}

// Zero bytes are ordinary bytes of a line: they end an integer field, pass through templates,
// and make a file name that cannot be handed to the system as it stands. (No "nul.txt": Windows
// takes that name for its null device.)
TEST(Faults, ZeroBytesEverywhere) {
  TemporaryDirectory directory;
  writeSentinels();
  std::string everyByte;  // but the quote, CR, LF and SUB, which end a template or a line
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '"' && byte != '\r' && byte != '\n' && byte != 0x1A)
      everyByte.push_back(static_cast<char>(byte));
  }
  const std::string lowBytes = everyByte.substr(0, 124);
  const std::string highBytes = everyByte.substr(124);
  const std::string zeros(255, '\0');
  writeBytes("dates.ctl",
             "\"a\0b\",1/1/2000,zero.txt\r\n"
             "\0zero opens\",1/1/2000,zero.txt\r\n"
             "\"date\",1\0/1\0x/2000\0\0,zero.txt\r\n"
             "\"zero day\",\0/1/2000,zero.txt\r\n"s +
                 zeros + "\r\n\0\r\n;\0\r\n"s +
                 "\"name\",1/1/2000,x.txt\0\r\n"
                 "\"lone zero\",1/1/2000,\0\r\n"s +
                 "\"" + lowBytes + "\",1/1/2000,zero.txt\r\n" + "\"" + highBytes +
                 "\",1/1/2000,zero.txt\r\n");
  // Today to a day far ahead: the percent is tiny, so a bar of 2 has just its first mark.
  writeBytes("periods.ctl",
             "\"p\0[%PROGRESS1]\" \"\0#\",2,0/0/0,1/1/9999,zero.txt\r\n"
             "\"w\" \"-#\",\0,1/1/0,31/12/0,zero.txt\r\n"
             "\"q\" \"-#\",5\0,1/1/0\0,31/12/0\0,zero.txt\0\r\n"s +
                 zeros);

  BinaryResult result = runShippedBinary();
  EXPECT_EQ(result.standardOutput, kBanner +
                                       "Wrong format or date at line 4 in dates.ctl.\r\n"
                                       "Wrong format or date at line 5 in dates.ctl.\r\n"
                                       "Wrong format or date at line 6 in dates.ctl.\r\n"
                                       "Wrong format or period at line 2 in periods.ctl.\r\n"
                                       "Wrong format or period at line 4 in periods.ctl.\r\n"
                                       "Error: Can't write to \0.\r\n"
                                       "Error: Can't write to x.txt\0.\r\n"
                                       "Error: Can't write to zero.txt\0.\r\n"s);
  EXPECT_EQ(result.exitStatus, 6 | 64);
  EXPECT_EQ(filesHere(),
            withSentinels({{"zero.txt",
                            "a\0b\r\n"
                            "zero opens\r\n"
                            "date\r\n"s +
                                lowBytes + "\r\n" + highBytes + "\r\n" + "p\0[#\0]\r\n"s}}));
}

}  // namespace
}  // namespace ostrel
