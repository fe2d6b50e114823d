// The platform's file system on real files: what a rename-based replacement must keep.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/replace_steps.h"
#include "files/temporary_name.h"
#include "support/temporary_directory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#endif

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TemporaryDirectory;
using testing::writeBytes;

class Bytes final : public ByteSource {
 public:
  explicit Bytes(std::string bytes, std::size_t bufferBytes = 1000)
      : bytes_(std::move(bytes)), bufferBytes_(bufferBytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void rewind() override { handedOut_ = 0; }
  std::string_view next() override {
    std::string_view rest = std::string_view(bytes_).substr(handedOut_);
    rest = rest.substr(0, bufferBytes_);
    handedOut_ += rest.size();
    return rest;
  }

 private:
  std::string bytes_;
  std::size_t bufferBytes_;
  std::size_t handedOut_ = 0;
};

FileResult<> replace(FileSystem& files, const std::string& name, std::string bytes) {
  Bytes source(std::move(bytes));
  return files.replaceFile(name, source);
}

// Every file in the folder and below whose name shows it is a temporary file of Ostrel's.
std::vector<std::string> leftovers() {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator("."))
    if (entry.path().filename().string().starts_with(".ostrel-"))
      found.push_back(entry.path().generic_string());
  return found;
}

TEST(SystemFileSystem, ReplacesFilesWholeAndLeavesNoTemporaryFile) {
  TemporaryDirectory directory;
  fs::create_directory("folder");
  writeBytes("old.txt", "old bytes that are longer");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "old.txt", "new").ok());
  EXPECT_TRUE(replace(*files, "new.txt", std::string(5000, 'n')).ok());
  EXPECT_TRUE(replace(*files, "folder/inner.txt", "").ok());
  EXPECT_EQ(readBytes("old.txt"), "new");
  EXPECT_EQ(readBytes("new.txt"), std::string(5000, 'n'));
  EXPECT_EQ(readBytes("folder/inner.txt"), "");
  EXPECT_TRUE(leftovers().empty());
}

// Many new files in one folder, then in another and back: those made ahead on a thread of
// their own get each file's bytes, in its own folder (also under ThreadSanitizer).
TEST(SystemFileSystem, NewFilesFolderAfterFolderGetTheirBytes) {
  TemporaryDirectory directory;
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  std::vector<std::string> names;
  for (const char* folder : {"a", "b"}) {
    fs::create_directory(folder);
    for (int file = 0; file < 40; ++file)
      names.push_back(std::string(folder) + "/" + std::to_string(file) + ".txt");
  }
  names.push_back("a/last.txt");
  for (const std::string& name : names)
    EXPECT_TRUE(replace(*files, name, "bytes of " + name).ok()) << name;
  files.reset();
  for (const std::string& name : names)
    EXPECT_EQ(readBytes(name), "bytes of " + name);
  EXPECT_EQ(std::distance(fs::directory_iterator("a"), fs::directory_iterator()), 41);
}

TEST(SystemFileSystem, ReportsTheStepThatFailed) {
  TemporaryDirectory directory;
  fs::create_directory("folder");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  FileResult<> missingFolder = replace(*files, "missing/out.txt", "x");
  ASSERT_FALSE(missingFolder.ok());
  EXPECT_EQ(missingFolder.error().step, FileStep::reachFolder);
  EXPECT_EQ(missingFolder.error().code, ENOENT);
  FileResult<> folder = replace(*files, "folder", "x");
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(folder.error().step == FileStep::openInPlace ||
              folder.error().step == FileStep::rename);
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(leftovers().empty());
}

TEST(SystemFileSystem, ControlFilesAreGuardedHoweverTheyAreNamed) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "control");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  files->guard("dates.ctl");
  files->guard("periods.ctl");  // missing: its name is guarded all the same
  for (const char* name : {"dates.ctl", "./dates.ctl", "periods.ctl", "./periods.ctl"}) {
    SCOPED_TRACE(name);
    FileResult<> error = replace(*files, name, "output");
    ASSERT_FALSE(error.ok());
    EXPECT_EQ(error.error().step, FileStep::guarded);
  }
  EXPECT_EQ(readBytes("dates.ctl"), "control");
  EXPECT_FALSE(fs::exists("periods.ctl"));
  EXPECT_TRUE(replace(*files, "dates.ctl.txt", "output").ok());
}

TEST(SystemFileSystem, ReadsAFileAndTellsItsSize) {
  TemporaryDirectory directory;
  writeBytes("control.ctl", "0123456789");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  FileResult<std::unique_ptr<ReadableFile>> missing = files->openForReading("missing.ctl");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().step, FileStep::open);
  EXPECT_EQ(missing.error().code, ENOENT);
  FileResult<std::unique_ptr<ReadableFile>> opened = files->openForReading("control.ctl");
  ASSERT_TRUE(opened.ok());
  ReadableFile& file = *opened.value();
  EXPECT_EQ(file.size(), 10u);
  char buffer[4];
  std::string read;
  for (FileResult<std::size_t> got = file.read(buffer, 4); got.ok() && got.value() > 0;
       got = file.read(buffer, 4))
    read.append(buffer, got.value());
  EXPECT_EQ(read, "0123456789");
}

// A killed run's temporary file goes once it is an hour old and its process has ended; one
// younger, or of another name, stays.
TEST(SystemFileSystem, ATemporaryFileOfAnEndedRunGoesOnceAnHourOld) {
  TemporaryDirectory directory;
  // No process has this id: it lies beyond what Linux and Windows give out.
  const std::string stale = ".ostrel-2000000000-1.tmp";
  const std::string young = ".ostrel-2000000000-2.tmp";
  const std::string other = ".ostrel-2000000000-x.tmp";
  for (const std::string& name : {stale, young, other})
    writeBytes(name, "left behind");
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(stale, now - std::chrono::hours(2));
  fs::last_write_time(young, now - std::chrono::minutes(50));
  fs::last_write_time(other, now - std::chrono::hours(2));
  {
    // Swept while other files are written, and done when the file system goes.
    std::unique_ptr<FileSystem> files = makeSystemFileSystem();
    EXPECT_TRUE(replace(*files, "out.txt", "new").ok());
  }
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(young));
  EXPECT_TRUE(fs::exists(other));
}

#ifdef _WIN32
// ReplaceFile keeps what the old file was beyond its bytes, a move would not: its attributes
// here (its security descriptor too, which wine does not keep).
TEST(SystemFileSystem, AReplacedFileKeepsItsAttributes) {
  TemporaryDirectory directory;
  writeBytes("hidden.txt", "old");
  ASSERT_NE(SetFileAttributesA("hidden.txt", FILE_ATTRIBUTE_HIDDEN), 0);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "hidden.txt", "new").ok());
  EXPECT_EQ(readBytes("hidden.txt"), "new");
  EXPECT_NE(GetFileAttributesA("hidden.txt") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(leftovers().empty());
}
#endif

// A file that holds its new bytes already is left alone, but a watcher of its time sees the run.
// It is read-only, which a rewrite in place could not write, and which a replacement would
// keep; the identity tells that it was not replaced. One of the same size but other bytes is
// written.
TEST(SystemFileSystem, AnUnchangedFileKeepsItselfAndGetsTheTimeOfTheRun) {
  TemporaryDirectory directory;
  writeBytes("same.txt", "same bytes\r\n");
  writeBytes("other.txt", "old bytes\r\n");  // as long as the new ones
  const fs::file_time_type longAgo = fs::last_write_time("same.txt") - std::chrono::hours(1000);
  fs::last_write_time("same.txt", longAgo);
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions("same.txt", readOnly);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  const std::string same = files->foreseeReplace("same.txt").identity;
  EXPECT_TRUE(files->foreseeReplace("same.txt").keptWhenSame);
#ifdef _WIN32
  // A reader that shares no writing, as a status bar may hold it: neither a replacement nor a
  // rewrite could take the file now (and the system lets root write a read-only one).
  HANDLE reader = CreateFileA("same.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
#endif
  EXPECT_TRUE(replace(*files, "same.txt", "same bytes\r\n").ok());
#ifdef _WIN32
  CloseHandle(reader);
#endif
  EXPECT_TRUE(replace(*files, "other.txt", "new bytes\r\n").ok());
  EXPECT_EQ(files->foreseeReplace("same.txt").identity, same);
  EXPECT_GT(fs::last_write_time("same.txt"), longAgo + std::chrono::hours(999));
  fs::permissions("same.txt", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(readBytes("same.txt"), "same bytes\r\n");
  EXPECT_EQ(readBytes("other.txt"), "new bytes\r\n");
  EXPECT_TRUE(leftovers().empty());
}

unsigned long thisProcess() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// Temporary names that are taken are passed over; once every name tried is taken, replacing
// fails and the file keeps its old bytes. The names taken stay.
TEST(SystemFileSystem, TakenTemporaryNamesArePassedOver) {
  TemporaryDirectory directory;
  writeBytes("out.txt", "old");
  char name[64];
  auto take = [&name](unsigned first, unsigned count) {
    for (unsigned counter = first; counter < first + count; ++counter) {
      formatTemporaryName(name, sizeof name, thisProcess(), counter);
      writeBytes(name, "taken");
    }
  };
  take(0, 2);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "out.txt", "new").ok());
  EXPECT_EQ(readBytes("out.txt"), "new");
  take(3, kMostTemporaryNames);  // the first replacement took the name of counter 2
  FileResult<> replaced = replace(*files, "out.txt", "newer");
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error().step, FileStep::createTemporary);
  EXPECT_EQ(replaced.error().code, EEXIST);
  EXPECT_EQ(readBytes("out.txt"), "new");
  EXPECT_EQ(leftovers().size(), 2u + kMostTemporaryNames);
}

// What replaceFile would meet, as foreseeReplace tells it, when the new bytes differ from the old.
std::string outcome(const FileResult<>& replaced) {
  if (replaced.ok())
    return "written";
  const FileError& failure = replaced.error();
  std::string text = std::to_string(static_cast<int>(failure.step));
  text.append(" ").append(std::to_string(failure.code));
  return text.append(failure.inPlace ? " in place" : "");
}

// Every name below the current folder with its size and modification time.
std::string snapshot() {
  std::string listing;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    listing += entry.path().generic_string();
    if (entry.symlink_status().type() == fs::file_type::regular) {
      listing.append(" ").append(std::to_string(entry.file_size())).append(" ");
      listing.append(std::to_string(entry.last_write_time().time_since_epoch().count()));
    }
    listing += "\n";
  }
  return listing;
}

TEST(SystemFileSystem, ForeseesWhatReplacingMeetsAndChangesNothing) {
  TemporaryDirectory directory;
  fs::create_directory("folder");
  writeBytes("old.txt", "old bytes");
  writeBytes("dates.ctl", "control");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  files->guard("dates.ctl");
  const char* names[] = {"new.txt", "missing/new.txt", "folder", "old.txt", "dates.ctl"};
  std::vector<ReplaceForecast> forecasts;
  const std::string before = snapshot();
  for (const char* name : names)
    forecasts.push_back(files->foreseeReplace(name));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(forecasts[0].kind, OutputKind::absent);
  EXPECT_EQ(forecasts[2].kind, OutputKind::otherFile);
  ASSERT_EQ(forecasts[3].kind, OutputKind::regularFile);
  ASSERT_TRUE(forecasts[3].bytes.ok());
  ASSERT_NE(forecasts[3].bytes.value(), nullptr);
  ReadableFile& old = *forecasts[3].bytes.value();
  char buffer[64];
  FileResult<std::size_t> read = old.read(buffer, sizeof buffer);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::string(buffer, read.value()), "old bytes");
  EXPECT_EQ(old.size(), 9u);
  forecasts.clear();  // closes the files it opened
  for (const char* name : names) {
    SCOPED_TRACE(name);
    FileResult<> foreseen = files->foreseeReplace(name).outcome;
    EXPECT_EQ(outcome(foreseen), outcome(replace(*files, name, "new bytes")));
  }
  // Two spellings of one file, and of one file yet to be made, are one file.
  EXPECT_EQ(files->foreseeReplace("./old.txt").identity, files->foreseeReplace("old.txt").identity);
  EXPECT_EQ(files->foreseeReplace("folder/../later.txt").identity,
            files->foreseeReplace("later.txt").identity);
  EXPECT_NE(files->foreseeReplace("old.txt").identity, files->foreseeReplace("new.txt").identity);
}

#ifndef _WIN32
// Each name is walked a component at a time from folder descriptors, and must end where the
// kernel's own walk ends.
TEST(SystemFileSystem, NamesAreWalkedAsTheKernelWalksThem) {
  TemporaryDirectory directory;
  fs::create_directory("real");
  fs::create_directory_symlink("real", "through");
  fs::create_symlink(fs::current_path() / "real/absolute.txt", "absolute-link.txt");
  fs::create_symlink("absolute-link.txt", "chain.txt");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  const std::string absolute = (fs::current_path() / "real/named.txt").string();
  for (const std::string& name :
       {std::string("through/middle.txt"), std::string("real/../real/./dots.txt"),
        std::string("real//twice.txt"), absolute, std::string("chain.txt")}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(replace(*files, name, name).ok());
  }
  EXPECT_EQ(readBytes("real/middle.txt"), "through/middle.txt");
  EXPECT_EQ(readBytes("real/dots.txt"), "real/../real/./dots.txt");
  EXPECT_EQ(readBytes("real/twice.txt"), "real//twice.txt");
  EXPECT_EQ(readBytes("real/named.txt"), absolute);
  EXPECT_EQ(readBytes("real/absolute.txt"), "chain.txt");
  EXPECT_TRUE(fs::is_symlink("chain.txt") && fs::is_symlink("through"));
  FileResult<> loop = replace(*files, "loop-a", "x");
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().code, ELOOP);
  FileResult<> folder = replace(*files, "real/", "x");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().code, EISDIR);
  FileResult<> notFolder = replace(*files, "chain.txt/x", "x");
  ASSERT_FALSE(notFolder.ok());
  EXPECT_EQ(notFolder.error().step, FileStep::reachFolder);
  EXPECT_EQ(notFolder.error().code, ENOTDIR);
  EXPECT_TRUE(leftovers().empty());
}

void noteSignal(int) {}

// A signal that comes while a read waits interrupts it (no SA_RESTART here); the read, which
// every read of a file and every comparison with the new bytes goes through, is made again.
TEST(SystemFileSystem, AReadInterruptedByASignalIsMadeAgain) {
  TemporaryDirectory directory;
  ASSERT_EQ(::mkfifo("slow.fifo", 0666), 0);
  struct sigaction interrupting {};
  interrupting.sa_handler = noteSignal;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);
  const pthread_t reader = ::pthread_self();
  std::atomic<bool> connected{false};
  std::thread writer([reader, &connected] {
    int descriptor = ::open("slow.fifo", O_WRONLY);  // until the file system opens it
    connected = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!::write(descriptor, "late", 4);
    ::close(descriptor);
  });
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  FileResult<std::unique_ptr<ReadableFile>> opened = files->openForReading("slow.fifo");
  while (!connected)  // with no writer yet, the read would find the end at once
    std::this_thread::yield();
  char buffer[16];
  FileResult<std::size_t> read =
      opened.ok() ? opened.value()->read(buffer, sizeof buffer) : opened.error();
  writer.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_TRUE(read.ok()) << read.error().code;
  EXPECT_EQ(std::string(buffer, read.value()), "late");
}

// A file rewritten in place is locked while it is emptied and written; another run's lock is
// waited for two seconds at most, and until then the file keeps every byte.
TEST(SystemFileSystem, ARewriteInPlaceWaitsForAnotherRunsLockTwoSecondsAtMost) {
  TemporaryDirectory directory;
  writeBytes("linked.txt", "old bytes");
  fs::create_hard_link("linked.txt", "other.txt");
  int other = ::open("other.txt", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  auto begin = std::chrono::steady_clock::now();
  FileResult<> error = replace(*files, "linked.txt", "new");
  auto waited = std::chrono::steady_clock::now() - begin;
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().step, FileStep::lock);
  EXPECT_EQ(readBytes("linked.txt"), "old bytes");
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  ::close(other);
  EXPECT_TRUE(replace(*files, "linked.txt", "new").ok());
  EXPECT_EQ(readBytes("other.txt"), "new");
}

mode_t modeOf(const char* name) {
  struct stat status {};
  EXPECT_EQ(::lstat(name, &status), 0);
  return status.st_mode & 07777;
}

TEST(SystemFileSystem, KeepsPermissionBitsAndGivesNewFilesTheUsualOnes) {
  TemporaryDirectory directory;
  mode_t previous = ::umask(027);
  writeBytes("private.txt", "x");
  ::chmod("private.txt", 0600);
  writeBytes("open.txt", "x");
  ::chmod("open.txt", 0666);  // more than the umask lets a new file have
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "private.txt", "new").ok());
  EXPECT_TRUE(replace(*files, "open.txt", "new").ok());
  EXPECT_TRUE(replace(*files, "created.txt", "new").ok());
  ::umask(previous);
  EXPECT_EQ(modeOf("private.txt"), 0600u);
  EXPECT_EQ(modeOf("open.txt"), 0666u);
  EXPECT_EQ(modeOf("created.txt"), 0640u);
}

TEST(SystemFileSystem, ASymbolicLinkStaysALink) {
  TemporaryDirectory directory;
  fs::create_directory("real");
  writeBytes("real/target.txt", "old");
  fs::create_symlink("real/target.txt", "link.txt");
  fs::create_symlink("target.txt", "real/relative.txt");  // relative to its own folder
  fs::create_symlink("real/created.txt", "dangling.txt");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "link.txt", "through the link").ok());
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(readBytes("real/target.txt"), "through the link");
  EXPECT_TRUE(replace(*files, "real/relative.txt", "relative").ok());
  EXPECT_TRUE(fs::is_symlink("real/relative.txt"));
  EXPECT_EQ(readBytes("real/target.txt"), "relative");
  EXPECT_TRUE(replace(*files, "dangling.txt", "created").ok());
  EXPECT_TRUE(fs::is_symlink("dangling.txt"));
  EXPECT_EQ(readBytes("real/created.txt"), "created");
  EXPECT_TRUE(leftovers().empty());
}

TEST(SystemFileSystem, HardLinksAndDevicesAreWrittenInPlace) {
  TemporaryDirectory directory;
  writeBytes("one.txt", "old");
  fs::create_hard_link("one.txt", "two.txt");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "one.txt", "both names").ok());
  EXPECT_EQ(readBytes("two.txt"), "both names");
  EXPECT_EQ(fs::hard_link_count("one.txt"), 2u);
  if (fs::exists("/dev/full")) {
    FileResult<> error = replace(*files, "/dev/full", "x");
    ASSERT_FALSE(error.ok());
    EXPECT_EQ(error.error().step, FileStep::write);
    EXPECT_EQ(error.error().code, ENOSPC);
    EXPECT_TRUE(error.error().inPlace);
  }
}

// A file-size limit makes the write fail for real; the file keeps its old bytes.
TEST(SystemFileSystem, AFailedWriteKeepsTheOldBytesAndRemovesTheTemporaryFile) {
  TemporaryDirectory directory;
  writeBytes("kept.txt", "old bytes");
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  small.rlim_cur = 4096;
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FileResult<> error = replace(*files, "kept.txt", std::string(10000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().step, FileStep::write);
  EXPECT_EQ(error.error().code, EFBIG);
  EXPECT_FALSE(error.error().inPlace);
  EXPECT_EQ(readBytes("kept.txt"), "old bytes");
  EXPECT_TRUE(leftovers().empty());
}

TEST(SystemFileSystem, AFileOfAnotherOwnerKeepsItsOwner) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can make a file of another owner";
  TemporaryDirectory directory;
  writeBytes("theirs.txt", "old");
  ASSERT_EQ(::chown("theirs.txt", 12345, 23456), 0);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "theirs.txt", "new").ok());
  struct stat status {};
  ASSERT_EQ(::stat("theirs.txt", &status), 0);
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
  EXPECT_EQ(readBytes("theirs.txt"), "new");
}

// When the test runs as root: a user that permissions bind, and another one who plants links
// and files in a shared folder, by user ids that no account has (nothing of /etc changes).
constexpr uid_t kRunner = 54321;
constexpr uid_t kPlanter = 54322;

// Descriptors the children hold, for names under /proc/self/fd: a file to write, one it may not.
constexpr int kThroughProc = 100;
constexpr int kLockedThroughProc = 101;

// Runs `work` in a child process as the runner, its standard output and error on /dev/null,
// and returns what it wrote to `out`.
std::string asUnprivileged(const std::function<void(std::string& out)>& work) {
  int ends[2];
  if (::pipe(ends) != 0)
    return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::string out;
    const int nothing = ::open("/dev/null", O_WRONLY);
    const bool ready = ::dup2(nothing, 1) == 1 && ::dup2(nothing, 2) == 2 &&
                       ::dup2(::open("through-proc.txt", O_RDONLY), kThroughProc) >= 0 &&
                       ::dup2(::open("closed/locked.txt", O_RDONLY), kLockedThroughProc) >= 0;
    if (!ready || (::geteuid() == 0 &&
                   (::setgroups(0, nullptr) != 0 || ::setresgid(kRunner, kRunner, kRunner) != 0 ||
                    ::setresuid(kRunner, kRunner, kRunner) != 0)))
      out = "cannot become the runner";
    else
      work(out);
    ssize_t written = ::write(ends[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(ends[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(count));
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return out;
}

struct Situation {
  const char* name;
  bool rootOnly;  // needs a file of another user
  bool sameBytes;
};

// Makes `name` a symbolic link to `target` that belongs to `owner`.
void plantLink(const char* target, const char* name, uid_t owner) {
  fs::create_symlink(target, name);
  EXPECT_EQ(::lchown(name, owner, owner), 0);
}

// A folder that anyone may write to and that is sticky, as /tmp, of root's where the test runs
// as root: the links, files and FIFOs that the user, its owner or another user put there.
void makeSharedSituations(uid_t user) {
  fs::create_directory("shared");
  ASSERT_EQ(::chmod("shared", 01777), 0);
  plantLink("../target.txt", "shared/mine-link.txt", user);
  writeBytes("shared/mine.txt", "old");
  EXPECT_EQ(::chown("shared/mine.txt", user, user), 0);
  if (::geteuid() != 0)
    return;
  plantLink("../target.txt", "shared/roots-link.txt", 0);
  plantLink("../plain.txt", "shared/theirs-link.txt", kPlanter);
  plantLink("created.txt", "shared/theirs-dangling.txt", kPlanter);
  plantLink("../folder", "shared/through-theirs", kPlanter);
  writeBytes("shared/theirs.txt", "old");
  ASSERT_EQ(::mkfifo("shared/theirs-fifo", 0666), 0);
  for (const char* name : {"shared/theirs.txt", "shared/theirs-fifo"}) {
    EXPECT_EQ(::chmod(name, 0666), 0);
    EXPECT_EQ(::chown(name, kPlanter, kPlanter), 0);
  }
}

// Files of the user and, where the test runs as root, of root, in every state that decides
// how replaceFile goes.
void makeSituations(uid_t user) {
  auto mine = [user](const char* name, const char* bytes, mode_t mode) {
    writeBytes(name, bytes);
    EXPECT_EQ(::chmod(name, mode), 0);
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(name, user, user), 0);
    }
  };
  ::chmod(".", 0777);
  fs::create_directory("folder");
  fs::create_directory("closed");
  mine("plain.txt", "old", 0644);
  mine("mine.txt", "old", 0644);
  mine("closed/open.txt", "old", 0644);
  mine("closed/locked.txt", "old", 0444);
  mine("closed/same.txt", "same", 0444);
  mine("linked.txt", "old", 0444);
  fs::create_hard_link("linked.txt", "linked-too.txt");
  mine("noread.txt", "old", 0200);
  mine("target.txt", "old", 0644);
  mine("through-proc.txt", "old", 0644);
  fs::create_symlink("target.txt", "link.txt");
  fs::create_symlink("closed/later.txt", "dangling.txt");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  ::chmod("fifo", 0666);
  int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(::bind(socket, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  ::close(socket);
  writeBytes("dates.ctl", "control");
  if (::geteuid() == 0) {
    writeBytes("theirs.txt", "old");
    writeBytes("theirs-open.txt", "old");
    ::chmod("theirs-open.txt", 0666);
    writeBytes("theirs-same.txt", "same");
    fs::create_directory("hidden");
    ::chmod("hidden", 0700);
    EXPECT_EQ(::chown(".", user, user), 0);
    EXPECT_EQ(::chown("folder", user, user), 0);
    EXPECT_EQ(::chown("closed", user, user), 0);
  }
  ::chmod("closed", 0555);
  makeSharedSituations(user);
}

const Situation kSituations[] = {
    {"new.txt", false, false},
    {"missing/new.txt", false, false},
    {"plain.txt/inner", false, false},
    {"folder", false, false},
    {"mine.txt", false, false},
    {"closed/open.txt", false, false},
    {"closed/locked.txt", false, false},
    {"closed/new.txt", false, false},
    {"closed/same.txt", false, true},
    {"linked.txt", false, false},
    {"noread.txt", false, false},
    {"link.txt", false, false},
    {"dangling.txt", false, false},
    {"socket", false, false},
    {"dates.ctl", false, false},
    {"/dev/null", false, false},
    {"theirs.txt", true, false},
    {"theirs-open.txt", true, false},
    {"theirs-same.txt", true, true},
    {"hidden/new.txt", true, false},
    // What a shared folder holds, and names no walk reaches.
    {"shared/mine-link.txt", false, false},
    {"shared/mine.txt", false, false},
    {"shared/roots-link.txt", true, false},
    {"shared/theirs-link.txt", true, false},
    {"shared/theirs-dangling.txt", true, false},
    {"shared/through-theirs/new.txt", true, false},
    {"shared/theirs.txt", true, false},
    {"shared/theirs-fifo", true, false},
    {"loop-a", false, false},
    // The run's own streams, and names the kernel resolves itself.
    {"/dev/stdout", false, false},
    {"/proc/self/fd/2", false, false},
    {"/proc/self/fd/100", false, false},
    {"/proc/self/fd/101", false, false},
    {"/proc/self/nosuch", false, false},
};

// Every situation as foreseeReplace tells it and as replaceFile meets it, on the real kernel,
// as a user that permissions bind; foreseeing changes nothing and never opens the FIFO.
TEST(SystemFileSystem, ForeseesTheOutcomeOfEveryKindOfName) {
  TemporaryDirectory directory;
  const uid_t user = ::geteuid() == 0 ? kRunner : ::geteuid();
  makeSituations(user);
  std::vector<const Situation*> situations;
  for (const Situation& situation : kSituations) {
    if (!situation.rootOnly || ::geteuid() == 0)
      situations.push_back(&situation);
  }
  int watcher = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, "fifo", IN_OPEN | IN_ACCESS), 0);
  if (::geteuid() == 0) {
    ASSERT_GE(::inotify_add_watch(watcher, "shared/theirs-fifo", IN_OPEN | IN_ACCESS), 0);
  }
  const std::string before = snapshot();
  std::string foreseen = asUnprivileged([&](std::string& out) {
    std::unique_ptr<FileSystem> files = makeSystemFileSystem();
    files->guard("dates.ctl");
    ReplaceForecast fifo = files->foreseeReplace("fifo");
    out +=
        fifo.kind == OutputKind::fifo && fifo.outcome.ok() ? "" : "the FIFO is not told as one\n";
    for (const Situation* situation : situations) {
      ReplaceForecast forecast = files->foreseeReplace(situation->name);
      bool kept = situation->sameBytes && forecast.keptWhenSame;
      out.append(situation->name).append(": ");
      out.append(outcome(kept ? FileResult<>() : forecast.outcome));
      out += forecast.kind == OutputKind::regularFile ? " (a file)\n" : "\n";
    }
  });
  EXPECT_EQ(snapshot(), before);
  char event[256];
  EXPECT_LT(::read(watcher, event, sizeof event), 0) << "the FIFO was opened";
  ::close(watcher);
  std::string met = asUnprivileged([&](std::string& out) {
    std::unique_ptr<FileSystem> files = makeSystemFileSystem();
    files->guard("dates.ctl");
    for (const Situation* situation : situations) {
      struct stat status {};
      bool regular = ::stat(situation->name, &status) == 0 && S_ISREG(status.st_mode);
      FileResult<> failure =
          replace(*files, situation->name, situation->sameBytes ? "same" : "new");
      // A link refused is not followed, and under /proc the kernel resolves the name.
      regular = regular && !(!failure.ok() && failure.error().step == FileStep::linkRefused) &&
                !std::string_view(situation->name).starts_with("/proc/");
      out.append(situation->name).append(": ").append(outcome(failure));
      out += regular ? " (a file)\n" : "\n";
    }
  });
  ::chmod("closed", 0755);
  EXPECT_EQ(foreseen, met);
}

TEST(SystemFileSystem, AClosedFolderWithAWritableFileIsWrittenInPlace) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root may create files in any folder, so the folder cannot be closed";
  TemporaryDirectory directory;
  fs::create_directory("closed");
  writeBytes("closed/open.txt", "old");
  ::chmod("closed", 0555);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  EXPECT_TRUE(replace(*files, "closed/open.txt", "new").ok());
  FileResult<> error = replace(*files, "closed/new.txt", "new");
  ::chmod("closed", 0755);
  EXPECT_EQ(readBytes("closed/open.txt"), "new");
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().step, FileStep::createTemporary);
  EXPECT_EQ(error.error().code, EACCES);
}
#endif

}  // namespace
}  // namespace ostrel
