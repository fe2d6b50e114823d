// The shipped binary where only a real kernel shows what happens: a run killed while it
// writes, a reader beside the run, two runs at once, a full disk, a file-size limit and a
// closed standard output. Every output file must hold its old or its new bytes, whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/banner.h"
#include "support/binary_runner.h"
#include "support/concat.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::concat;
using testing::Files;
using testing::filesHere;
using testing::readBytes;
using testing::TemporaryDirectory;
using testing::writeBytes;

// How the binary is started: in the current folder, its output to these places.
struct Child {
  const char* standardOutput = "/dev/null";
  const char* standardError = "/dev/null";
  bool closedStandardOutput = false;  // a pipe whose reader has gone
  rlim_t fileSizeLimit = RLIM_INFINITY;
  rlim_t addressSpaceLimit = RLIM_INFINITY;
};

pid_t start(const Child& child) {
  int pipeEnds[2] = {-1, -1};
  if (child.closedStandardOutput && ::pipe(pipeEnds) != 0)
    return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (child.closedStandardOutput) {
      ::dup2(pipeEnds[1], 1);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
    } else {
      int out = ::open(child.standardOutput, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
    }
    int errors = ::open(child.standardError, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, 2);
    struct rlimit limit = {child.fileSizeLimit, child.fileSizeLimit};
    if (child.fileSizeLimit != RLIM_INFINITY)
      ::setrlimit(RLIMIT_FSIZE, &limit);
    struct rlimit space = {child.addressSpaceLimit, child.addressSpaceLimit};
    if (child.addressSpaceLimit != RLIM_INFINITY)
      ::setrlimit(RLIMIT_AS, &space);
    std::string binary = testing::shippedBinaryPath();
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child.closedStandardOutput) {
    ::close(pipeEnds[0]);  // nobody reads: the first write gets SIGPIPE, or EPIPE
    ::close(pipeEnds[1]);
  }
  return pid;
}

// The exit status, or 128 plus the signal that ended the run.
int finish(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runHere(const Child& child = {}) {
  return finish(start(child));
}

std::string numbered(const char* prefix, int number) {
  std::string text(prefix);
  text.append(std::to_string(number));
  return text;
}

// A countdown line whose text does not depend on the date: "<tag><n>" into <folder>f<n>.txt.
// Appended, not joined with +, which GCC 12 at -O3 warns about wrongly.
std::string countdownLine(const char* tag, int number, const char* folder = "") {
  std::string line("\"");
  line.append(numbered(tag, number)).append("\",1/1/2000,").append(folder);
  return line.append(numbered("f", number)).append(".txt\r\n");
}

// `count` files f0.txt ... with the text "<tag><n>"; before the run they hold "old <n>".
std::string linesForFiles(int count, const char* tag) {
  std::string lines;
  for (int file = 0; file < count; ++file)
    lines += countdownLine(tag, file);
  return lines;
}

void writeOldFiles(int count) {
  for (int file = 0; file < count; ++file)
    writeBytes(numbered("f", file) + ".txt", numbered("old ", file) + "\r\n");
}

// Runs that write thousands of files go to memory where the system has a tmpfs: renaming is
// the kernel's one operation on every file system, and this disk takes milliseconds a file.
fs::path manyFilesFolder() {
  return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

bool isTemporaryName(const std::string& name) {
  return name.starts_with(".ostrel-") && name.ends_with(".tmp");
}

// Every file holds one of the texts it may hold, whole; anything else is a temporary file.
void expectEachFileWhole(int count, const std::vector<const char*>& tags, bool oldAllowed) {
  Files files = filesHere();
  int checked = 0;
  for (const auto& [name, bytes] : files) {
    if (isTemporaryName(name))
      continue;
    ASSERT_TRUE(name.starts_with("f") && name.ends_with(".txt")) << name;
    int number = std::stoi(name.substr(1));
    bool whole = oldAllowed && bytes == numbered("old ", number) + "\r\n";
    for (const char* tag : tags)
      whole = whole || bytes == numbered(tag, number) + "\r\n";
    EXPECT_TRUE(whole) << name << " holds " << ::testing::PrintToString(bytes);
    ++checked;
  }
  EXPECT_EQ(checked, count);
}

std::vector<std::string> temporaryFiles() {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("."))
    if (isTemporaryName(entry.path().filename().string()))
      found.push_back(entry.path().filename().string());
  return found;
}

TEST(Kernel, ARunKilledAtAnyMomentLeavesEveryFileWhole) {
  constexpr int kFiles = 20000;
  TemporaryDirectory directory(manyFilesFolder());
  writeBytes("dates.ctl", linesForFiles(kFiles, "new "));
  writeBytes("periods.ctl", "");
  // How long a whole run takes here, so that the kills fall all over it.
  writeOldFiles(kFiles);
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(runHere(), 0);
  auto whole = std::chrono::steady_clock::now() - begin;
  expectEachFileWhole(kFiles, {"new "}, false);
  EXPECT_TRUE(temporaryFiles().empty());
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE(::testing::Message() << "attempt " << attempt);
    writeOldFiles(kFiles);
    pid_t pid = start({});
    std::this_thread::sleep_for(whole * (attempt + 1) / 9);
    ::kill(pid, attempt % 2 == 0 ? SIGKILL : SIGTERM);
    finish(pid);
    expectEachFileWhole(kFiles, {"new "}, true);
    EXPECT_LE(temporaryFiles().size(), 1u);
    for (const std::string& name : temporaryFiles())
      fs::remove(name);
  }
}

TEST(Kernel, AReaderBesideTheRunSeesOldOrNewBytesWhole) {
  TemporaryDirectory directory;
  // One short file and one of about 1.2 MB, each given one of two texts by turns.
  std::string bigA, bigB, linesA, linesB;
  for (int line = 0; line < 6000; ++line) {
    std::string textA = numbered("A line ", line) + std::string(190, 'a');
    std::string textB = numbered("B line ", line) + std::string(190, 'b');
    bigA += textA + "\r\n";
    bigB += textB + "\r\n";
    linesA += "\"" + textA + "\",1/1/2000,big.txt\r\n";
    linesB += "\"" + textB + "\",1/1/2000,big.txt\r\n";
  }
  linesA += "\"short A\",1/1/2000,short.txt\r\n";
  linesB += "\"short B\",1/1/2000,short.txt\r\n";
  writeBytes("a.ctl", linesA);
  writeBytes("b.ctl", linesB);
  writeBytes("periods.ctl", "");
  writeBytes("big.txt", bigA);
  writeBytes("short.txt", "short A\r\n");
  std::atomic<bool> running{true};
  std::atomic<int> reads{0};
  std::atomic<int> broken{0};
  std::thread reader([&] {
    while (running) {
      std::string shortBytes = readBytes("short.txt");
      std::string bigBytes = readBytes("big.txt");
      broken += shortBytes != "short A\r\n" && shortBytes != "short B\r\n";
      broken += bigBytes != bigA && bigBytes != bigB;
      ++reads;
    }
  });
  for (int run = 0; run < 40; ++run) {
    fs::copy_file(run % 2 == 0 ? "b.ctl" : "a.ctl", "dates.ctl",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(runHere(), 0);
  }
  running = false;
  reader.join();
  EXPECT_GT(reads.load(), 40);
  EXPECT_EQ(broken.load(), 0);
}

TEST(Kernel, TwoRunsAtOnceLeaveEachFileWithOneRunsText) {
  constexpr int kFiles = 3000;
  TemporaryDirectory directory(manyFilesFolder());
  fs::create_directory("one");
  fs::create_directory("two");
  fs::create_directory("out");
  // Both runs write the same names in out/, each with its own text, of another length: a file
  // truncated by one and written by both would mix them.
  std::string one, two;
  for (int file = 0; file < kFiles; ++file) {
    one += countdownLine("one ", file, "../out/");
    two += countdownLine("the second run's longer text ", file, "../out/");
  }
  writeBytes("one/dates.ctl", one);
  writeBytes("two/dates.ctl", two);
  writeBytes("one/periods.ctl", "");
  writeBytes("two/periods.ctl", "");
  for (int round = 0; round < 5; ++round) {
    fs::current_path("one");
    pid_t first = start({});
    fs::current_path("../two");
    pid_t second = start({});
    fs::current_path("..");
    EXPECT_EQ(finish(first), 0);
    EXPECT_EQ(finish(second), 0);
  }
  fs::current_path("out");
  expectEachFileWhole(kFiles, {"one ", "the second run's longer text "}, false);
  EXPECT_TRUE(temporaryFiles().empty());
  fs::current_path("..");
}

TEST(Kernel, AFileSizeLimitIsAWriteFailureLikeAnyOther) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "\"" + std::string(200, 'x') + "\",1/1/2000,big.txt\r\n" +
                              std::string("\"small\",1/1/2000,small.txt\r\n"));
  std::string lines;
  for (int line = 0; line < 20; ++line)
    lines += "\"" + std::string(200, 'y') + "\" \"..\",1,1/1/0,31/12/0,big.txt\r\n";
  writeBytes("periods.ctl", lines);
  writeBytes("big.txt", "old big\r\n");
  Child child;
  child.standardOutput = "../limited.stdout";
  child.fileSizeLimit = 2048;
  EXPECT_EQ(runHere(child), 64);
  EXPECT_EQ(readBytes("../limited.stdout"),
            std::string(testing::kBanner) + "Error: Can't write to big.txt.\r\n");
  fs::remove("../limited.stdout");
  EXPECT_EQ(readBytes("big.txt"), "old big\r\n");
  EXPECT_EQ(readBytes("small.txt"), "small\r\n");
  EXPECT_TRUE(temporaryFiles().empty());
}

TEST(Kernel, AClosedStandardOutputLosesOnlyTheMessages) {
  TemporaryDirectory directory;
  std::string dates;
  for (int line = 0; line < 1500; ++line)
    dates += "refused line\r\n";
  dates += "\"written\",1/1/2000,out.txt\r\n";
  writeBytes("dates.ctl", dates);
  writeBytes("periods.ctl", "");
  Child child;
  child.closedStandardOutput = true;
  EXPECT_EQ(runHere(child), 2);
  EXPECT_EQ(readBytes("out.txt"), "written\r\n");
}

// Memory running out anywhere, on the threads that handle a large control file too, ends the run
// with its own message and status, never with a signal; the files stay as they were.
TEST(Kernel, MemoryRunningOutEndsTheRunWithItsMessage) {
  TemporaryDirectory directory;
  constexpr int kFiles = 200;
  std::string dates;
  while (dates.size() < 6 * 1024 * 1024)
    dates += linesForFiles(kFiles, "new ");
  writeBytes("dates.ctl", dates);
  writeBytes("periods.ctl", "");
  writeOldFiles(kFiles);
  const std::string outOfMemory =
      std::string(testing::kBanner) + "Out of memory: no output file was written.\r\n";
  // From too little memory to enough: every run short of memory leaves the files as they were.
  // Beside the folder, so that only output files are in it; named apart from other tests'.
  const std::string printedFile = "../memory-limited-" + std::to_string(::getpid()) + ".stdout";
  int ranOutOfMemory = 0;
  int status = 32;
  for (rlim_t megabytes = 8; megabytes <= 256 && status != 0; megabytes += 8) {
    SCOPED_TRACE(::testing::Message() << megabytes << " MiB of address space");
    Child child;
    child.standardOutput = printedFile.c_str();
    child.addressSpaceLimit = megabytes << 20;
    status = runHere(child);
    if (status == 127)
      continue;  // too little even to start the program
    std::string printed = readBytes(printedFile);
    ASSERT_TRUE(status == 0 || (status == 32 && printed == outOfMemory))
        << "status " << status << ", printed " << ::testing::PrintToString(printed);
    if (status == 32) {
      ++ranOutOfMemory;
      expectEachFileWhole(kFiles, {}, true);
    }
  }
  fs::remove(printedFile);
  EXPECT_GT(ranOutOfMemory, 0) << "no limit was small enough to run out";
  EXPECT_EQ(status, 0) << "no limit was large enough to run";
  EXPECT_TRUE(temporaryFiles().empty());
}

// A small tmpfs fills up part-way through the run: the files that do not fit keep their old
// bytes, and each is reported.
TEST(Kernel, AFullDiskLeavesTheFilesThatDoNotFitAsTheyWere) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  TemporaryDirectory directory;
  fs::create_directory("disk");
  if (::mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Eight files of two pages each, replacing eight of one page: the disk holds the new text
  // of some of them only.
  constexpr int kFiles = 8;
  constexpr int kLinesPerFile = 30;
  std::string dates;
  for (int file = 0; file < kFiles; ++file)
    dates += concat({"\"", numbered("new ", file), std::string(190, 'n'), "\",1/1/2000,disk/",
                     numbered("f", file), ".txt\r\n"});
  std::string periods;
  for (int line = 0; line < kFiles * kLinesPerFile; ++line) {
    periods += concat({"\"", std::string(200, 'p'), "\" \"..\",1,1/1/0,31/12/0,disk/",
                       numbered("f", line % kFiles), ".txt\r\n"});
  }
  writeBytes("dates.ctl", dates);
  writeBytes("periods.ctl", periods);
  for (int file = 0; file < kFiles; ++file)
    writeBytes("disk/" + numbered("f", file) + ".txt", numbered("previous f", file));
  Child child;
  child.standardOutput = "../full.stdout";
  int status = runHere(child);
  std::string messages = readBytes("../full.stdout");
  fs::remove("../full.stdout");
  int failed = 0;
  for (int file = 0; file < kFiles; ++file) {
    std::string name = "disk/" + numbered("f", file) + ".txt";
    std::string written = numbered("new ", file) + std::string(190, 'n') + "\r\n";
    for (int line = 0; line < kLinesPerFile; ++line)
      written += std::string(200, 'p') + "\r\n";
    std::string bytes = readBytes(name);
    bool old = bytes == numbered("previous f", file);
    EXPECT_TRUE(old || bytes == written) << name << " holds " << bytes.size() << " bytes";
    if (old) {
      ++failed;
      EXPECT_NE(messages.find("Error: Can't write to " + name + ".\r\n"), std::string::npos);
    }
  }
  bool leftovers = false;
  for (const auto& entry : fs::directory_iterator("disk"))
    leftovers = leftovers || isTemporaryName(entry.path().filename().string());
  ::umount("disk");
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, kFiles);
  EXPECT_EQ(status, 64);
  EXPECT_FALSE(leftovers);
}

}  // namespace
}  // namespace ostrel
