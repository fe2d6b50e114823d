// The preview against the run itself, on files kept in memory: what it says each file would
// hold, what it prints and the status are those of runOstrel on the same files, day after day,
// while its own files never change.
#include "preview/preview_day.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <random>
#include <string>

#include "support/fake_file_system.h"
#include "support/program_run.h"
#include "support/random_control_files.h"
#include "support/string_sink.h"

namespace ostrel {
namespace {

using testing::FakeFileSystem;
using testing::Files;

// The messages as the program writes them to standard output.
std::string messagesOf(const DayPreview& day) {
  testing::StringSink sink(testing::kMessageLineEnd);
  for (const auto& entry : day.printed) {
    if (const std::string* message = std::get_if<std::string>(&entry))
      sink.writeLine(*message);
  }
  return sink.written();
}

// The notes as the program writes them to standard error.
std::string notesOf(const DayPreview& day) {
  testing::StringSink sink(testing::kReasonLineEnd);
  NoteLines lines(sink);
  for (const auto& entry : day.printed) {
    if (const RecordedNote* note = std::get_if<RecordedNote>(&entry))
      lines.writeNote(note->view());
  }
  return sink.written();
}

const char* stateName(FileState state) {
  const char* names[] = {"created", "changed", "unchanged", "failed"};
  return names[static_cast<int>(state)];
}

// Checks the day against a run on `real`, whose files `expected` held before it.
void expectSameAsRun(const DayPreview& day, FakeFileSystem& real, Files& expected) {
  testing::ProgramRun run = testing::runProgram(day.clock, real);
  EXPECT_EQ(messagesOf(day), run.standardOutput);
  EXPECT_EQ(notesOf(day), run.standardError);
  EXPECT_EQ(day.status, run.exitStatus);
  for (const PreviewFile& file : day.files) {
    SCOPED_TRACE(file.name);
    if (file.state == FileState::failed)
      continue;
    ASSERT_TRUE(file.text);
    std::string name = FakeFileSystem::keyOf(file.name);
    auto before = expected.find(name);
    FileState state = before == expected.end()       ? FileState::created
                      : before->second == *file.text ? FileState::unchanged
                                                     : FileState::changed;
    EXPECT_STREQ(stateName(file.state), stateName(state));
    expected[name] = *file.text;
  }
  EXPECT_TRUE(real.files() == expected) << "the run wrote other files than the preview shows";
}

TEST(PreviewDay, EachDayIsWhatTheRunDoesOnTheFilesTheDayBeforeLeft) {
  std::mt19937 engine(20240315);
  for (int round = 0; round < 12; ++round) {
    Files initial = testing::randomControlFiles(engine, 30);
    initial["a.txt"] = "old\r\n";
    FakeFileSystem real(initial);
    FakeFileSystem disk(initial);
    // A name that can never be written, on both.
    for (FakeFileSystem* files : {&real, &disk}) {
      files->fail("c.txt", FileStep::createTemporary, EACCES);
      files->fail("b.txt", FileStep::openInPlace, EROFS);
    }
    PreviewFileSystem preview(disk, round % 2 == 0);
    Files expected = real.files();
    const std::vector<ClockReading> days = testing::randomDays(engine, 6);
    for (const ClockReading& clock : days) {
      SCOPED_TRACE(::testing::Message()
                   << "round " << round << ", " << isoDate(clock) << " " << clock.hour);
      expectSameAsRun(previewDay(clock, preview), real, expected);
    }
    EXPECT_TRUE(disk.replaced().empty());
    EXPECT_TRUE(disk.files() == initial);
  }
}

TEST(PreviewDay, AFileThatIsNotWrittenKeepsWhatItHeldTheDaysBefore) {
  Files initial = {
      {"dates.ctl", "\"Fixed\",1/1/2024,fixed.txt\r\n\"Day %DPAST\",1/1/2024,./day.txt\r\n"},
      // Only in March: on 1 April it writes nothing and its file keeps the text of 31 March.
      {"periods.ctl", "\"March %DREMAIN\" \"..\",1,1/3/0,31/3/0,march.txt\r\n"},
      {"march.txt", "before\r\n"},
  };
  FakeFileSystem disk(initial);
  PreviewFileSystem preview(disk, true);
  DayPreview first = previewDay({2024, 3, 30, 8}, preview);
  DayPreview second = previewDay({2024, 3, 31, 8}, preview);
  DayPreview third = previewDay({2024, 4, 1, 8}, preview);
  DayPreview fourth = previewDay({2025, 3, 1, 8}, preview);
  ASSERT_EQ(first.files.size(), 3u);
  EXPECT_EQ(first.files[0].name, "./day.txt");
  EXPECT_EQ(first.files[0].state, FileState::created);
  EXPECT_EQ(first.files[1].state, FileState::created);  // fixed.txt
  EXPECT_EQ(first.files[2].state, FileState::changed);  // march.txt, from the disk
  EXPECT_EQ(*first.files[2].oldText, "before\r\n");
  ASSERT_EQ(second.files.size(), 3u);
  EXPECT_EQ(second.files[0].state, FileState::changed);
  EXPECT_EQ(*second.files[0].oldText, "Day 89\r\n");
  EXPECT_EQ(second.files[1].state, FileState::unchanged);
  EXPECT_EQ(*second.files[2].oldText, "March 1\r\n");
  EXPECT_EQ(*second.files[2].text, "March 0\r\n");
  ASSERT_EQ(third.files.size(), 2u);  // march.txt is not written
  ASSERT_EQ(fourth.files.size(), 3u);
  EXPECT_EQ(*fourth.files[2].oldText, "March 0\r\n");  // as 31 March left it
  // One copy of a text serves as the new text of one day and the old one of the next.
  EXPECT_EQ(first.files[0].text.get(), second.files[0].oldText.get());
  EXPECT_TRUE(disk.replaced().empty());
  EXPECT_TRUE(disk.files() == initial);
}

TEST(PreviewDay, NamesTheRunNeverHandsOnAreShownAsFailed) {
  using namespace std::string_literals;
  FakeFileSystem disk(
      Files{{"dates.ctl", "\"a\",1/1/2024,\r\n\"b\",1/1/2024,b\0c\r\n\"c\",1/1/2024,c.txt\r\n"s},
            {"periods.ctl", ""}});
  PreviewFileSystem preview(disk, false);
  DayPreview day = previewDay({2024, 3, 15, 10}, preview);
  EXPECT_EQ(day.status, 64);
  ASSERT_EQ(day.files.size(), 3u);
  EXPECT_EQ(day.files[0].name, "");  // reported before every other file
  EXPECT_EQ(day.files[0].state, FileState::failed);
  EXPECT_FALSE(day.files[0].text);
  EXPECT_EQ(day.files[1].name, std::string("b\0c", 3));
  EXPECT_EQ(day.files[1].state, FileState::failed);
  EXPECT_EQ(day.files[2].name, "c.txt");
  EXPECT_EQ(day.files[2].state, FileState::created);
}

}  // namespace
}  // namespace ostrel
