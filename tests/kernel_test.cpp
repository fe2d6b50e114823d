// The shipped binary where only a real kernel shows what happens: a run killed while it
// writes, a reader beside the run, two runs at once, a full disk, a file-size limit and a
// closed standard output; links, files and FIFOs of other users in a shared folder, FIFOs
// without a reader, the run's own streams, few descriptors, long link targets and what a
// replaced file is beyond its bytes. Every output file must hold its old or its new bytes,
// whole. Tests of other users run as root with user ids that no account has, set in a forked
// child, so that nothing of the system changes.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
  int standardOutputDescriptor = -1;  // given as standard output instead of the file
  rlim_t fileSizeLimit = RLIM_INFINITY;
  rlim_t addressSpaceLimit = RLIM_INFINITY;
  rlim_t descriptorLimit = RLIM_INFINITY;
  std::optional<uid_t> user;     // runs as this user, in the group of the same number
  int inheritedDescriptor = -1;  // kept open in the run; every other one above 2 is closed
};

void setLimit(int resource, rlim_t value) {
  struct rlimit limit = {value, value};
  if (value != RLIM_INFINITY)
    ::setrlimit(resource, &limit);
}

// Becomes `user`, in the group of the same number and no other. In a forked child only.
bool becomeUser(uid_t user) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 &&
         ::setresuid(user, user, user) == 0;
}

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
    } else if (child.standardOutputDescriptor >= 0) {
      ::dup2(child.standardOutputDescriptor, 1);
    } else {
      int out = ::open(child.standardOutput, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
    }
    int errors = ::open(child.standardError, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, 2);
    // Whatever started the tests (a package build, a terminal) may have left some open.
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
      if (descriptor != child.inheritedDescriptor)
        ::close(descriptor);
    }
    setLimit(RLIMIT_FSIZE, child.fileSizeLimit);
    setLimit(RLIMIT_AS, child.addressSpaceLimit);
    setLimit(RLIMIT_NOFILE, child.descriptorLimit);
    // Whatever started the tests may have left these ignored, and a child keeps that.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      ::signal(signal, SIG_DFL);
    if (child.user && !becomeUser(*child.user))
      ::_exit(126);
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

// The same, but a run that has not ended after `seconds` is killed and gives -1: a run that
// blocks must fail its test, not hang it.
int finishWithin(pid_t pid, int seconds) {
  for (int waited = 0; waited < seconds * 100; ++waited) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  finish(pid);
  return -1;
}

int runHere(const Child& child = {}) {
  return finish(start(child));
}

// What a run printed, and how it ended, for a run that must not take long.
struct Printed {
  std::string standardOutput;
  std::string standardError;
  int status;
};

Printed runAndRead(Child child = {}, int seconds = 30) {
  const std::string base = "../" + fs::current_path().filename().string();
  const std::string out = base + ".stdout";
  const std::string errors = base + ".stderr";
  child.standardOutput = out.c_str();
  child.standardError = errors.c_str();
  Printed printed;
  printed.status = finishWithin(start(child), seconds);
  printed.standardOutput = readBytes(out);
  printed.standardError = readBytes(errors);
  fs::remove(out);
  fs::remove(errors);
  return printed;
}

// Runs `work` as `user` in a forked child: true when it ran and returned true.
bool asUser(uid_t user, const std::function<bool()>& work) {
  pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(becomeUser(user) && work() ? 0 : 1);
  return finish(pid) == 0;
}

// User ids for other users, which no account of this machine has.
constexpr uid_t kOtherUser = 54321;
constexpr uid_t kSomeUser = 54322;

bool haveOtherUsers() {
  return ::geteuid() == 0 && ::getpwuid(kOtherUser) == nullptr &&
         ::getpwuid(kSomeUser) == nullptr && ::getgrgid(kOtherUser) == nullptr &&
         ::getgrgid(kSomeUser) == nullptr;
}

#define SKIP_WITHOUT_OTHER_USERS()                                                      \
  if (!haveOtherUsers())                                                                \
  GTEST_SKIP() << "needs root, and the user ids " << kOtherUser << " and " << kSomeUser \
               << " free of accounts, to act as other users"

// A folder of `owner` that anyone may write to and only owners may rename in: /tmp's kind.
void makeSharedFolder(const fs::path& folder, uid_t owner = 0) {
  fs::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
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

// Writes a control file of countdown lines, one per name, the text "<prefix><name>".
void writeDates(const std::vector<std::string>& names, const std::string& prefix = "new ") {
  std::string lines;
  for (const std::string& name : names)
    lines += concat({"\"", prefix, name, "\",1/1/2000,", name, "\r\n"});
  writeBytes("dates.ctl", lines);
  writeBytes("periods.ctl", "");
}

std::string errorsFor(const std::vector<std::string>& names) {
  std::string messages;
  for (const std::string& name : names)
    messages += "Error: Can't write to " + name + ".\r\n";
  return messages;
}

// Another user plants links in a shared folder: one to a file of root's, one to a name that
// does not exist yet. Root's run must write through neither, whatever fs.protected_symlinks
// says, but through its own link and the links of the folder's owner.
TEST(Kernel, RootFollowsNoLinkOfAnotherUserInASharedFolder) {
  SKIP_WITHOUT_OTHER_USERS();
  TemporaryDirectory directory;
  fs::create_directory("private");
  ASSERT_EQ(::chmod("private", 0700), 0);
  writeBytes("private/secret.txt", "root's\r\n");
  ASSERT_EQ(::chmod("private/secret.txt", 0600), 0);
  makeSharedFolder("shared");
  makeSharedFolder("theirs", kOtherUser);
  ASSERT_TRUE(asUser(kOtherUser, [] {
    return ::symlink("../private/secret.txt", "shared/year.txt") == 0 &&
           ::symlink("created.txt", "shared/status.txt") == 0 &&
           ::symlink("../private/theirs.txt", "theirs/owners.txt") == 0;
  }));
  fs::create_symlink("../private/mine.txt", "shared/mine.txt");
  fs::current_path("shared");
  writeDates({"year.txt", "status.txt", "mine.txt", "../theirs/owners.txt", "ok.txt"});
  Printed run = runAndRead();
  EXPECT_EQ(run.standardOutput,
            std::string(testing::kBanner) + errorsFor({"status.txt", "year.txt"}));
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.standardError.find("status.txt: it is a symbolic link that another user made"),
            std::string::npos)
      << run.standardError;
  fs::current_path("..");
  EXPECT_EQ(readBytes("private/secret.txt"), "root's\r\n");
  EXPECT_FALSE(fs::exists("shared/created.txt"));
  EXPECT_EQ(readBytes("private/mine.txt"), "new mine.txt\r\n");
  EXPECT_EQ(readBytes("private/theirs.txt"), "new ../theirs/owners.txt\r\n");
  EXPECT_EQ(readBytes("shared/ok.txt"), "new ok.txt\r\n");
}

// A user's own run in a shared folder: another user's link to her profile, and another user's
// file and FIFO there (which she could write), are refused; her own file is written.
TEST(Kernel, AUsersRunRefusesWhatAnotherUserPlantedInASharedFolder) {
  SKIP_WITHOUT_OTHER_USERS();
  TemporaryDirectory directory;
  fs::create_directory("home");
  writeBytes("home/.profile", "her profile\n");
  ASSERT_EQ(::chown("home", kSomeUser, kSomeUser), 0);
  ASSERT_EQ(::chown("home/.profile", kSomeUser, kSomeUser), 0);
  makeSharedFolder("shared");
  ASSERT_TRUE(asUser(kOtherUser, [] {
    int file = ::open("shared/theirs.txt", O_WRONLY | O_CREAT | O_EXCL, 0666);
    return ::symlink("../home/.profile", "shared/notes.txt") == 0 && file >= 0 &&
           ::write(file, "theirs\n", 7) == 7 && ::fchmod(file, 0666) == 0 &&
           ::mkfifo("shared/pipe", 0666) == 0 && ::chmod("shared/pipe", 0666) == 0;
  }));
  fs::current_path("shared");
  writeDates({"notes.txt", "theirs.txt", "pipe", "own.txt"});
  Child child;
  child.user = kSomeUser;
  Printed run = runAndRead(child);
  EXPECT_EQ(run.standardOutput,
            std::string(testing::kBanner) + errorsFor({"notes.txt", "pipe", "theirs.txt"}));
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.standardError.find("theirs.txt: it belongs to another user"), std::string::npos)
      << run.standardError;
  EXPECT_EQ(readBytes("../home/.profile"), "her profile\n");
  EXPECT_EQ(readBytes("theirs.txt"), "theirs\n");
  EXPECT_EQ(readBytes("own.txt"), "new own.txt\r\n");
  fs::current_path("..");
}

// A FIFO that nobody reads would block an open for writing for ever.
TEST(Kernel, AFifoWithoutAReaderIsAWriteFailureAndTheRunGoesOn) {
  TemporaryDirectory directory;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  writeDates({"fifo", "ok.txt"});
  Printed run = runAndRead({}, 20);
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.standardOutput, std::string(testing::kBanner) + errorsFor({"fifo"}));
  EXPECT_EQ(run.standardError, "fifo: no process reads this FIFO, so nothing was written to it\n");
  EXPECT_EQ(readBytes("ok.txt"), "new ok.txt\r\n");
}

// A reader that opens the FIFO and then reads nothing: once the pipe is full, the run waits 10
// seconds for room and goes on.
TEST(Kernel, AFifoWhoseReaderStopsReadingHoldsTheRunTenSecondsAtMost) {
  TemporaryDirectory directory;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string lines;
  for (int line = 0; line < 1000; ++line)
    lines += "\"" + std::string(200, 'f') + "\",1/1/2000,fifo\r\n";  // more than a pipe holds
  writeBytes("dates.ctl", lines + "\"ok\",1/1/2000,ok.txt\r\n");
  writeBytes("periods.ctl", "");
  auto begin = std::chrono::steady_clock::now();
  Printed run = runAndRead({}, 30);
  auto took = std::chrono::steady_clock::now() - begin;
  ::close(reader);
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.standardOutput, std::string(testing::kBanner) + errorsFor({"fifo"}));
  EXPECT_NE(run.standardError.find("took no byte for 10 seconds"), std::string::npos);
  EXPECT_EQ(readBytes("ok.txt"), "ok\r\n");
  EXPECT_GE(took, std::chrono::seconds(9));
  EXPECT_LT(took, std::chrono::seconds(25));
}

// A control file that is a FIFO is opened without waiting for a writer: with none it reads as
// empty at once, and one connected before the run reads as any file, to its end.
class ControlFifo {
 public:
  ControlFifo() { EXPECT_EQ(::mkfifo("dates.ctl", 0644), 0); }
  // Connects a writer that has `bytes` waiting in the FIFO, and goes once they are read.
  void connectWriter(const std::string& bytes) {
    // A reader of its own keeps the bytes in the FIFO until the run reads them; neither end
    // may reach the run, which would then wait for its own writer.
    reader_ = ::open("dates.ctl", O_RDWR | O_CLOEXEC);
    writer_ = ::open("dates.ctl", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    leaving_ = std::thread([this] {
      int waiting = 1;
      for (int tries = 0; tries < 2000 && waiting > 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::ioctl(reader_, FIONREAD, &waiting) != 0)
          break;
      }
      ::close(writer_);
      ::close(reader_);
    });
  }
  ~ControlFifo() {
    if (leaving_.joinable())
      leaving_.join();
    fs::remove("dates.ctl");
  }

 private:
  int reader_ = -1;
  int writer_ = -1;
  std::thread leaving_;
};

TEST(Kernel, AControlFileThatIsAFifoNeverBlocksTheRunNorThePreview) {
  const std::string line = "\"from the writer\",1/1/2000,out.txt\r\n";
  // timeout ends a program that waits for a writer: status 124.
  const std::vector<std::string> launcher = {"timeout", "20"};
  for (bool withWriter : {false, true}) {
    SCOPED_TRACE(withWriter ? "a writer" : "no writer");
    TemporaryDirectory directory;
    writeBytes("periods.ctl", "");
    // Runs `binary` with dates.ctl a FIFO of its own, gone again once the binary has ended.
    auto runOnFifo = [&](const std::string& binary, const std::vector<std::string>& arguments) {
      ControlFifo fifo;
      if (withWriter)
        fifo.connectWriter(line);
      return testing::runBinary(binary, arguments, launcher);
    };
    testing::BinaryResult run = runOnFifo(testing::shippedBinaryPath(), {});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, testing::kBanner);
    EXPECT_EQ(fs::exists("out.txt"), withWriter);
    if (withWriter) {
      EXPECT_EQ(readBytes("out.txt"), "from the writer\r\n");
    }
    fs::remove("out.txt");
    testing::BinaryResult preview =
        runOnFifo(testing::previewBinaryPath(), {"--date", "2024-03-15", "--hour", "10"});
    EXPECT_EQ(preview.exitStatus, 0) << preview.standardError;
    EXPECT_EQ(preview.standardOutput,
              withWriter ? "==> out.txt <== would be created\nfrom the writer\n" : "");
  }
}

// A file with several hard links is rewritten in place; runs at once that give it texts of
// different lengths must take turns, or the file ends with one's text and the tail of another.
TEST(Kernel, RunsAtOnceLeaveAFileRewrittenInPlaceWithOneRunsText) {
  constexpr int kRuns = 8;
  constexpr int kLines = 6000;
  TemporaryDirectory directory(manyFilesFolder());
  writeBytes("shared.txt", "old\r\n");
  fs::create_hard_link("shared.txt", "second.txt");
  std::vector<std::string> texts(kRuns);
  for (int run = 0; run < kRuns; ++run) {
    fs::path folder = numbered("run", run);
    fs::create_directory(folder);
    std::string dates;
    for (int line = 0; line < kLines; ++line) {
      std::string text = concat({numbered("run ", run), numbered(" line ", line), " ",
                                 std::string(static_cast<std::size_t>(10 + 25 * run), 'x')});
      dates += concat({"\"", text, "\",1/1/2000,../shared.txt\r\n"});
      texts[run] += text + "\r\n";
    }
    writeBytes(folder / "dates.ctl", dates);
    writeBytes(folder / "periods.ctl", "");
  }
  int mixed = 0;
  for (int round = 0; round < 12; ++round) {
    std::vector<pid_t> runs;
    for (int run = 0; run < kRuns; ++run) {
      fs::current_path(numbered("run", run));
      runs.push_back(start({}));
      fs::current_path("..");
    }
    for (pid_t pid : runs)
      EXPECT_EQ(finish(pid), 0);
    std::string bytes = readBytes("second.txt");
    mixed += std::find(texts.begin(), texts.end(), bytes) == texts.end();
  }
  EXPECT_EQ(mixed, 0) << "rounds whose file held no one run's whole text";
  EXPECT_EQ(fs::hard_link_count("shared.txt"), 2u);
}

bool setAttribute(const char* name, const char* attribute, std::string_view value) {
  return ::setxattr(name, attribute, value.data(), value.size(), 0) == 0;
}

std::string attribute(const char* name, const char* attribute) {
  char value[256];
  ssize_t size = ::getxattr(name, attribute, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

// An ACL as the kernel keeps it (system.posix_acl_access): a header, then tag, permissions
// and id of each entry; here the owner, one more user who may read, the group, the mask and
// the others.
std::string aclLettingRead(uid_t reader) {
  std::string acl;
  auto add32 = [&acl](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      acl.push_back(static_cast<char>(value >> shift));
  };
  auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    add32(tag | (static_cast<std::uint32_t>(permissions) << 16));
    add32(id);
  };
  add32(2);                    // version
  entry(0x01, 6, 0xFFFFFFFF);  // the owner: rw-
  entry(0x02, 4, reader);      // that user: r--
  entry(0x04, 4, 0xFFFFFFFF);  // the group: r--
  entry(0x10, 4, 0xFFFFFFFF);  // the mask: r--
  entry(0x20, 4, 0xFFFFFFFF);  // the others: r--
  return acl;
}

mode_t modeOf(const char* name) {
  struct stat status {};
  EXPECT_EQ(::stat(name, &status), 0);
  return status.st_mode & 07777;
}

// What a permission is made of beyond the mode bits stays: an ACL entry, a user attribute,
// setuid and setgid of a file of another owner (changing the owner clears them).
TEST(Kernel, AReplacedFileKeepsItsAclAttributesAndSetuidBits) {
  SKIP_WITHOUT_OTHER_USERS();
  TemporaryDirectory directory;
  writeBytes("acl.txt", "old\r\n");
  writeBytes("attribute.txt", "old\r\n");
  if (!setAttribute("acl.txt", "system.posix_acl_access", aclLettingRead(kOtherUser)) ||
      !setAttribute("attribute.txt", "user.origin", "kept"))
    GTEST_SKIP() << "this file system keeps no ACL or user attribute: " << std::strerror(errno);
  for (const char* name : {"setuid.txt", "setgid.txt"}) {
    writeBytes(name, "old\r\n");
    ASSERT_EQ(::chown(name, kOtherUser, kOtherUser), 0);
  }
  ASSERT_EQ(::chmod("setuid.txt", 04755), 0);
  ASSERT_EQ(::chmod("setgid.txt", 02750), 0);
  struct stat before {};
  ASSERT_EQ(::stat("acl.txt", &before), 0);
  writeDates({"acl.txt", "attribute.txt", "setuid.txt", "setgid.txt"});
  EXPECT_EQ(runHere(), 0);
  struct stat after {};
  ASSERT_EQ(::stat("acl.txt", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten in place";
  EXPECT_EQ(attribute("acl.txt", "system.posix_acl_access"), aclLettingRead(kOtherUser));
  EXPECT_EQ(attribute("attribute.txt", "user.origin"), "kept");
  EXPECT_EQ(modeOf("setuid.txt"), 04755u);
  EXPECT_EQ(modeOf("setgid.txt"), 02750u);
  struct stat owner {};
  ASSERT_EQ(::stat("setuid.txt", &owner), 0);
  EXPECT_EQ(owner.st_uid, kOtherUser);
  for (const char* name : {"acl.txt", "attribute.txt", "setuid.txt", "setgid.txt"})
    EXPECT_EQ(readBytes(name), concat({"new ", name, "\r\n"}));
  EXPECT_TRUE(temporaryFiles().empty());
}

// A run stopped by SIGTERM, SIGINT or SIGHUP while it writes leaves no temporary file, and ends
// as the signal would; the file keeps its old bytes.
TEST(Kernel, AnEndingSignalRemovesTheTemporaryFileBeingWritten) {
  TemporaryDirectory directory(manyFilesFolder());
  std::string dates;
  for (int line = 0; line < 100000; ++line)
    dates +=
        concat({"\"", numbered("line ", line), std::string(200, 'b'), "\",1/1/2000,big.txt\r\n"});
  writeBytes("dates.ctl", dates);
  writeBytes("periods.ctl", "");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::testing::Message() << "signal " << signal);
    writeBytes("big.txt", "old\r\n");
    pid_t pid = start({});
    // Stopped once the temporary file is there: the moment a killed run would leave it.
    auto begin = std::chrono::steady_clock::now();
    while (temporaryFiles().empty() &&
           std::chrono::steady_clock::now() - begin < std::chrono::seconds(20))
      std::this_thread::yield();
    ::kill(pid, signal);
    EXPECT_EQ(finish(pid), 128 + signal);
    EXPECT_TRUE(temporaryFiles().empty());
    std::string bytes = readBytes("big.txt");
    EXPECT_TRUE(bytes == "old\r\n" || bytes.size() > 20'000'000) << bytes.size() << " bytes";
    for (const std::string& name : temporaryFiles())
      fs::remove(name);
  }
}

// The pid of a process that has ended.
pid_t endedProcess() {
  pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(0);
  finish(pid);
  return pid;
}

void makeOld(const std::string& name, std::chrono::seconds age) {
  writeBytes(name, "left behind");
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {::time(nullptr) - static_cast<time_t>(age.count()), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

// Temporary files that killed runs left in a folder a run writes go, once an hour old and their
// process gone; nothing else.
TEST(Kernel, ARunRemovesTheStaleTemporaryFilesOfEndedRuns) {
  TemporaryDirectory directory;
  const std::string ended = std::to_string(endedProcess());
  const std::string stale = ".ostrel-" + ended + "-7.tmp";
  const std::string recent = ".ostrel-" + ended + "-8.tmp";
  const std::string running = ".ostrel-1-9.tmp";  // init runs as long as the machine
  const std::string otherName = ".ostrel-" + ended + "-x.tmp";
  fs::create_directory("written");
  fs::create_directory("unwritten");
  for (const std::string& folder : {std::string("written/"), std::string("unwritten/")}) {
    makeOld(folder + stale, std::chrono::hours(2));
    makeOld(folder + recent, std::chrono::minutes(50));
    makeOld(folder + running, std::chrono::hours(2));
    makeOld(folder + otherName, std::chrono::hours(2));
  }
  writeDates({"written/out.txt"});
  EXPECT_EQ(runHere(), 0);
  EXPECT_FALSE(fs::exists("written/" + stale));
  for (const std::string& kept : {recent, running, otherName})
    EXPECT_TRUE(fs::exists("written/" + kept)) << kept;
  EXPECT_TRUE(fs::exists("unwritten/" + stale));
}

// libfaketime shifts the times that fstat gives and not those of fstatat, as users who try a
// day with it find: the temporary files this run is writing must still not look an hour old to
// its sweep, nor be removed under it.
TEST(Kernel, UnderLibfaketimeTheSweepLeavesTheRunsOwnTemporaryFiles) {
  if (std::string_view(OSTREL_FAKETIME).empty())
    GTEST_SKIP() << "no faketime here (Debian package faketime)";
  constexpr int kFiles = 2000;
  TemporaryDirectory directory(manyFilesFolder());
  writeBytes("periods.ctl", "");
  writeOldFiles(kFiles);  // each replaced through a temporary file while the folder is swept
  // Several runs, since the sweep meets a file being written only now and then.
  for (const char* tag : {"a ", "b ", "c ", "d ", "e ", "f ", "g ", "h "}) {
    writeBytes("dates.ctl", linesForFiles(kFiles, tag));
    testing::BinaryResult run = testing::runBinary(testing::shippedBinaryPath(), {},
                                                   {OSTREL_FAKETIME, "2030-01-01 10:00:00"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, testing::kBanner);
    fs::remove("dates.ctl");
    fs::remove("periods.ctl");
    expectEachFileWhole(kFiles, {tag}, false);
    writeBytes("periods.ctl", "");
  }
}

// The closes that are put off hold descriptors; they must not cost files when few are allowed.
TEST(Kernel, AFewDescriptorsAreEnoughForManyFiles) {
  constexpr int kFiles = 200;
  for (bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "files replaced" : "files made");
    TemporaryDirectory directory;
    writeBytes("dates.ctl", linesForFiles(kFiles, "new "));
    writeBytes("periods.ctl", "");
    if (replaced)
      writeOldFiles(kFiles);
    Child child;
    child.descriptorLimit = 12;
    Printed run = runAndRead(child);
    EXPECT_EQ(run.standardOutput, testing::kBanner);
    EXPECT_EQ(run.status, 0);
    expectEachFileWhole(kFiles, {"new "}, false);
  }
}

// /dev/stdout and /proc/self/fd/1 are links of the kernel's to whatever standard output is: the
// text goes to that stream as it stands, after the banner, and a log file is not replaced.
TEST(Kernel, TheRunsOwnStreamsAreWrittenAsStreams) {
  TemporaryDirectory directory;
  const std::string log = "../" + directory.path().filename().string() + "-run.log";
  writeBytes(log, "earlier\n");
  writeBytes("inherited.txt", "old old old\r\n");
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  int out = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(out, 0);
  // A number of its own above what the caller left open (a package build holds some).
  const int opened = ::open("inherited.txt", O_WRONLY);
  const int inherited = ::fcntl(opened, F_DUPFD, 20);
  ::close(opened);
  ASSERT_GE(inherited, 20);
  const std::string inheritedName = "/proc/self/fd/" + std::to_string(inherited);
  writeDates({"/dev/stdout", "/proc/self/fd/1", log, "/dev/stderr", inheritedName});
  Child child;
  child.standardOutputDescriptor = out;
  child.standardError = "errors.txt";
  child.inheritedDescriptor = inherited;
  EXPECT_EQ(runHere(child), 0);
  ::close(inherited);
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(readBytes(log), concat({"earlier\n", testing::kBanner, "new ", log,
                                    "\r\nnew /dev/stdout\r\nnew /proc/self/fd/1\r\n"}));
  EXPECT_EQ(readBytes("errors.txt"), "new /dev/stderr\r\n");
  EXPECT_EQ(readBytes("inherited.txt"), "new " + inheritedName + "\r\n");  // in place, not cut
  fs::remove(log);
  // On a pipe there is no file to replace at all.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  writeDates({"/dev/stdout"});
  child.standardOutputDescriptor = pipeEnds[1];
  pid_t pid = start(child);
  ::close(pipeEnds[1]);
  std::string piped;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    piped.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeEnds[0]);
  EXPECT_EQ(finish(pid), 0);
  EXPECT_EQ(piped, std::string(testing::kBanner) + "new /dev/stdout\r\n");
}

// A link whose target is a folder of about PATH_MAX bytes: each name handed to the system is
// one component long, so it works wherever a plain write through the link does.
TEST(Kernel, ALinkToAFolderNearPathMaxIsWrittenThrough) {
  TemporaryDirectory directory;
  fs::path folder = fs::current_path();
  const std::string part(200, 'd');
  while (folder.string().size() + part.size() + 1 <= 4080) {
    fs::create_directory(part);
    fs::current_path(part);
    folder /= part;
  }
  const std::string last(4080 - folder.string().size() - 1, 'e');
  fs::create_directory(last);
  folder /= last;
  fs::current_path(directory.path());
  ASSERT_EQ(folder.string().size(), 4080u);
  fs::create_symlink(folder / "out.txt", "link.txt");
  writeBytes("link.txt", "old\r\n");  // the plain write works
  writeDates({"link.txt"});
  Printed run = runAndRead();
  EXPECT_EQ(run.standardOutput, testing::kBanner);
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(readBytes("link.txt"), "new link.txt\r\n");
  EXPECT_TRUE(fs::is_symlink("link.txt"));
}

// Names that reach one file (two hard links, a name through "..", a link to the folder, a link to
// the file) leave it with the text of the name last in byte order, as when the files are written
// one after the other in that order; the links stay links.
TEST(Kernel, NamesOfOneFileLeaveItTheTextOfTheLastName) {
  TemporaryDirectory directory;
  fs::create_directory("d");
  fs::create_directory("sub");
  fs::create_directory_symlink("d", "l");
  writeBytes("h1.txt", "old\r\n");
  fs::create_hard_link("h1.txt", "h2.txt");
  writeBytes("p.txt", "old\r\n");
  writeBytes("z.txt", "old\r\n");
  fs::create_symlink("z.txt", "a.txt");
  struct Names {
    const char* first;  // in byte order
    const char* last;
  };
  const Names cases[] = {
      {"h1.txt", "h2.txt"}, {"p.txt", "sub/../p.txt"}, {"d/q.txt", "l/q.txt"}, {"a.txt", "z.txt"}};
  std::vector<std::string> names;
  for (const Names& both : cases)
    names.insert(names.end(), {both.last, both.first});  // the order of the lines is no matter
  writeDates(names);
  Printed run = runAndRead();
  EXPECT_EQ(run.standardOutput, testing::kBanner);
  EXPECT_EQ(run.status, 0) << run.standardError;
  for (const Names& both : cases) {
    SCOPED_TRACE(both.first);
    EXPECT_EQ(readBytes(both.first), concat({"new ", both.last, "\r\n"}));
    EXPECT_EQ(readBytes(both.last), concat({"new ", both.last, "\r\n"}));
  }
  EXPECT_TRUE(fs::is_symlink("a.txt"));
  EXPECT_TRUE(fs::is_symlink("l"));
  EXPECT_EQ(fs::hard_link_count("h1.txt"), 2u);
}

// New files in one folder after another, each made as its folder makes files: a folder whose
// setgid bit hands its group to new files gives it to every file of its own, and to none of the
// folder before, whatever was made ahead there.
TEST(Kernel, EachNewFileIsMadeInItsOwnFolder) {
  SKIP_WITHOUT_OTHER_USERS();
  TemporaryDirectory directory;
  fs::create_directory("a");
  fs::create_directory("b");
  ASSERT_EQ(::chown("b", 0, kOtherUser), 0);
  ASSERT_EQ(::chmod("b", 02775), 0);
  std::vector<std::string> names;
  for (const char* folder : {"a/", "b/", "c/"}) {
    for (int file = 0; file < 20; ++file)
      names.push_back(numbered(folder, file) + ".txt");
  }
  fs::create_directory("c");
  writeDates(names);
  Printed run = runAndRead();
  EXPECT_EQ(run.status, 0) << run.standardError;
  for (const std::string& name : names) {
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_gid, name.starts_with("b/") ? kOtherUser : ::getegid()) << name;
    EXPECT_EQ(readBytes(name), concat({"new ", name, "\r\n"}));
  }
}

}  // namespace
}  // namespace ostrel
