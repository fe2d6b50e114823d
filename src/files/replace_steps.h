#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_result.h"
#include "files/file_system.h"
#include "files/temporary_name.h"

namespace ostrel {

/// What a platform does with a file open as a descriptor (a POSIX one, or the C runtime's on
/// Windows), for the steps of replacing a file that both platforms share.
struct DescriptorCalls {
  /// Writes some of `bytes` (never empty): how many went, 0 when none could (a full disk). With
  /// `waits`, the descriptor may block (a FIFO, a device, a stream), and the write waits for
  /// room for no longer than a run may wait.
  FileResult<std::size_t> (*write)(int descriptor, std::string_view bytes, bool waits);
  /// Reads up to `capacity` bytes: how many, 0 at the end.
  FileResult<std::size_t> (*read)(int descriptor, char* into, std::size_t capacity);
  /// Locks a regular file against another run rewriting it at once.
  FileResult<> (*lock)(int descriptor);
  /// Cuts a regular file to nothing.
  FileResult<> (*truncate)(int descriptor);
  int (*close)(int descriptor);
};

/// A file open for reading as `descriptor`, which it owns.
class DescriptorFile final : public ReadableFile {
 public:
  DescriptorFile(int descriptor, std::uint64_t size, const DescriptorCalls& calls)
      : descriptor_(descriptor), size_(size), calls_(calls) {}
  ~DescriptorFile() override { calls_.close(descriptor_); }
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;

  FileResult<std::size_t> read(char* into, std::size_t capacity) override {
    return calls_.read(descriptor_, into, capacity);
  }
  std::uint64_t size() const override { return size_; }

 private:
  int descriptor_;
  std::uint64_t size_;
  const DescriptorCalls& calls_;
};

/// Writes every byte of `source`, the failure marked `inPlace` as told.
FileResult<> writeAll(int descriptor, ByteSource& source, bool waits, bool inPlace,
                      const DescriptorCalls& calls);

/// Compares files with their new bytes, through a buffer of its own: made once, so that no file
/// costs an allocation, and left unset, so that pages no file needs are never touched.
class ByteComparison {
 public:
  ByteComparison() : buffer_(new char[kBufferBytes]) {}

  /// Whether the file open as `descriptor` at its start, of `size` bytes, holds exactly the
  /// bytes of `source`; no when it cannot be read. `source` starts from its first byte again.
  bool holds(int descriptor, std::uint64_t size, ByteSource& source, const DescriptorCalls& calls);

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
  std::unique_ptr<char[]> buffer_;
};

/// Closes a descriptor that was written to: `outcome`, or else the close's failure, marked
/// `inPlace` as told.
FileResult<> closeWritten(int descriptor, FileResult<> outcome, bool inPlace,
                          const DescriptorCalls& calls);

/// Writes a file rewritten where it stands, open as `descriptor` without truncation: a regular
/// one is locked and then emptied, a FIFO or a device only written; the caller closes it.
FileResult<> rewriteOpened(int descriptor, bool regular, ByteSource& source,
                           const DescriptorCalls& calls);

/// The most temporary names tried for one file before the folder counts as full of them.
inline constexpr int kMostTemporaryNames = 100;

/// Creates a file under a free temporary name (temporary_name.h), which goes into `name` from
/// `start` on, `name` being `capacity` bytes. `create(name)` makes the file of one name: a
/// descriptor, or why not; a name taken (EEXIST) is passed over for the next.
template <typename Create>
FileResult<int> createUnderTemporaryName(char* name, std::size_t capacity, std::size_t start,
                                         unsigned long processId, unsigned& counter,
                                         Create&& create);

/// What the system tells files apart by: a device and an inode, or a volume and a file index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t node = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// The identity as text, "volume:node".
std::string identityText(FileIdentity identity);

/// The files a run reads, which no replacement may touch: each by the identity of the file
/// while it exists, and while it does not by that of its folder and its name in it.
class GuardedFiles {
 public:
  void addFile(FileIdentity file) { guarded_.push_back({true, file, {}}); }
  void addAbsent(FileIdentity folder, std::string_view name) {
    guarded_.push_back({false, folder, std::string(name)});
  }
  bool holdsFile(FileIdentity file) const;
  bool holdsAbsent(FileIdentity folder, std::string_view name) const;

 private:
  struct Guarded {
    bool exists;
    FileIdentity identity;  // of the file, or of its folder while it does not exist
    std::string name;
  };
  std::vector<Guarded> guarded_;
};

template <typename Create>
FileResult<int> createUnderTemporaryName(char* name, std::size_t capacity, std::size_t start,
                                         unsigned long processId, unsigned& counter,
                                         Create&& create) {
  for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    if (formatTemporaryName(name + start, capacity - start, processId, counter++) == 0)
      return FileError{FileStep::createTemporary, ENAMETOOLONG};
    FileResult<int> created = create(static_cast<const char*>(name));
    if (created.ok() || created.error().code != EEXIST)
      return created;
  }
  return FileError{FileStep::createTemporary, EEXIST};
}

}  // namespace ostrel
