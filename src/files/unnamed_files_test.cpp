// Files made ahead in a folder, the current one as well as one opened by a walk.
#include "files/unnamed_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "files/name_walk.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

// The first file taken from what was made ahead in `folder`, asked for again and again for up
// to ten seconds; -1 when none came.
int firstMadeAhead(UnnamedFiles& unnamed, int folder, FileIdentity identity) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (int made = unnamed.take(folder, identity); made >= 0)
      return made;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

TEST(UnnamedFiles, AreMadeAheadInTheCurrentFolderAndInAnOpenedOne) {
  testing::TemporaryDirectory directory;
  std::filesystem::create_directory("sub");
#if !defined(O_TMPFILE)
  GTEST_SKIP() << "no unnamed files on this system";
#else
  const int probe = ::openat(AT_FDCWD, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (probe < 0)
    GTEST_SKIP() << "no unnamed files in " << directory.path();
  ::close(probe);
  const int sub = ::open("sub", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(sub, 0);
  struct stat current {};
  struct stat opened {};
  ASSERT_EQ(::stat(".", &current), 0);
  ASSERT_EQ(::fstat(sub, &opened), 0);
  UnnamedFiles unnamed;
  for (auto [folder, status] : {std::pair{AT_FDCWD, current}, std::pair{sub, opened}}) {
    const int made = firstMadeAhead(unnamed, folder, identityOf(status));
    ASSERT_GE(made, 0) << "nothing made ahead in folder " << folder;
    struct stat file {};
    ASSERT_EQ(::fstat(made, &file), 0);
    EXPECT_EQ(file.st_dev, status.st_dev);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_nlink, 0u);  // unnamed until the caller links it
    ::close(made);
  }
  ::close(sub);
#endif
}

}  // namespace
}  // namespace ostrel
