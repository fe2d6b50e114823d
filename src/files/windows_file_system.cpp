// The file system of Windows. Each output file is written to a temporary file in its own
// folder and moved over its name, retried for a short while when a reader such as a status bar
// holds the file open.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace ostrel {
namespace {

constexpr std::size_t kPathBytes = 4096;
constexpr int kMostTemporaryNames = 100;
constexpr int kMoveAttempts = 10;
constexpr DWORD kMoveRetryMilliseconds = 50;

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

bool isSeparator(char byte) {
  return byte == '/' || byte == '\\';
}

// The folder part of `name`, up to and including its last separator.
std::string_view folderOf(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && !isSeparator(name[end - 1]) && name[end - 1] != ':')
    --end;
  return name.substr(0, end);
}

class WindowsReadableFile final : public ReadableFile {
 public:
  WindowsReadableFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~WindowsReadableFile() override { _close(descriptor_); }

  ReadResult read(char* into, std::size_t capacity) override {
    unsigned count = capacity > 0x40000000u ? 0x40000000u : static_cast<unsigned>(capacity);
    int got = _read(descriptor_, into, count);
    if (got < 0)
      return {0, errno};
    return {static_cast<std::size_t>(got), 0};
  }
  std::uint64_t size() const override { return size_; }

 private:
  int descriptor_;
  std::uint64_t size_;
};

int writeAll(int descriptor, ByteSource& source) {
  for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
    while (!piece.empty()) {
      unsigned count =
          piece.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(piece.size());
      int written = _write(descriptor, piece.data(), count);
      if (written <= 0)
        return written < 0 ? errno : ENOSPC;
      piece.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return 0;
}

// What a name is now: whether it exists, and if so its file's identity and kind.
struct FileFacts {
  bool exists = false;
  bool plainFile = true;  // a file on a disk, not a folder, a device or a pipe
  bool readOnly = false;
  DWORD links = 1;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

bool inspect(const char* name, FileFacts& facts, int& error) {
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD failure = GetLastError();
    error = errnoOf(failure);
    facts.exists = false;
    return failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
  }
  facts.exists = true;
  facts.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    facts.plainFile = false;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  facts.plainFile = GetFileType(handle) == FILE_TYPE_DISK &&
                    (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                    GetFileInformationByHandle(handle, &information) != 0;
  facts.links = information.nNumberOfLinks;
  facts.volume = information.dwVolumeSerialNumber;
  facts.indexHigh = information.nFileIndexHigh;
  facts.indexLow = information.nFileIndexLow;
  CloseHandle(handle);
  return true;
}

// The full path of `name` in lower case, for names of files that do not exist yet.
std::string fullPathOf(const char* name) {
  char full[kPathBytes];
  DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full)
    return name;
  std::string path(full, length);
  for (char& byte : path) {
    byte = byte == '/' ? '\\' : byte;
    if (byte >= 'A' && byte <= 'Z')
      byte = static_cast<char>(byte + 32);
  }
  return path;
}

struct GuardedFile {
  FileFacts facts;
  std::string fullPath;
};

class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem() : processId_(GetCurrentProcessId()) {}

  std::unique_ptr<ReadableFile> openForReading(const char* name, int& error) override {
    int descriptor = _open(name, _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
      error = errno;
      return nullptr;
    }
    struct _stat64 status {};
    std::uint64_t size = 0;
    if (_fstat64(descriptor, &status) == 0 && (status.st_mode & _S_IFREG) != 0)
      size = static_cast<std::uint64_t>(status.st_size);
    return std::make_unique<WindowsReadableFile>(descriptor, size);
  }

  std::optional<FileError> replaceFile(std::string_view name, ByteSource& source) override;
  ReplaceForecast foreseeReplace(std::string_view name) override;

  void guard(const char* name) override {
    GuardedFile file;
    int error = 0;
    if (!inspect(name, file.facts, error))
      return;
    file.fullPath = fullPathOf(name);
    guarded_.push_back(file);
  }

  std::string currentFolder() const override {
    char folder[kPathBytes];
    return _getcwd(folder, sizeof folder) != nullptr ? folder : "";
  }

 private:
  bool isGuarded(const char* name, const FileFacts& facts) const {
    for (const GuardedFile& file : guarded_) {
      if (file.facts.exists && facts.exists) {
        if (file.facts.volume == facts.volume && file.facts.indexHigh == facts.indexHigh &&
            file.facts.indexLow == facts.indexLow)
          return true;
      } else if (!file.facts.exists && !facts.exists && file.fullPath == fullPathOf(name)) {
        return true;
      }
    }
    return false;
  }

  int createTemporary(std::string_view name, char (&temporary)[kPathBytes]) {
    std::string_view folder = folderOf(name);
    for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
      int length = std::snprintf(temporary, sizeof temporary, "%.*s.ostrel-%lu-%u.tmp",
                                 static_cast<int>(folder.size()), folder.data(),
                                 static_cast<unsigned long>(processId_), counter_++);
      if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary) {
        errno = ENAMETOOLONG;
        return -1;
      }
      int descriptor =
          _open(temporary, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
      if (descriptor >= 0 || errno != EEXIST)
        return descriptor;
    }
    errno = EEXIST;
    return -1;
  }

  // A reader that holds the file open makes the move fail for a moment; it is tried again.
  static int moveOver(const char* from, const char* to) {
    for (int attempt = 1;; ++attempt) {
      if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0)
        return 0;
      DWORD error = GetLastError();
      bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                  error == ERROR_LOCK_VIOLATION;
      if (!held || attempt == kMoveAttempts)
        return errnoOf(error);
      Sleep(kMoveRetryMilliseconds);
    }
  }

  static std::optional<FileError> rewriteInPlace(const char* name, ByteSource& source) {
    int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
      return FileError{FileStep::openInPlace, errno, true};
    std::optional<FileError> failure;
    if (int error = writeAll(descriptor, source))
      failure = FileError{FileStep::write, error, true};
    if (_close(descriptor) != 0 && !failure)
      failure = FileError{FileStep::close, errno, true};
    return failure;
  }

  DWORD processId_;
  unsigned counter_ = 0;
  std::vector<GuardedFile> guarded_;
};

// Mirrors replaceFile without taking any of its steps. Whether a folder takes new files cannot
// be told without making one, so that is not foreseen.
ReplaceForecast WindowsFileSystem::foreseeReplace(std::string_view name) {
  ReplaceForecast forecast;
  forecast.identity = std::string(name);
  char path[kPathBytes];
  if (name.size() >= sizeof path) {
    forecast.failure = FileError{FileStep::inspect, ENAMETOOLONG};
    return forecast;
  }
  name.copy(path, name.size());
  path[name.size()] = '\0';
  FileFacts facts;
  int error = 0;
  if (!inspect(path, facts, error)) {
    forecast.failure = FileError{FileStep::inspect, error};
    return forecast;
  }
  forecast.identity = facts.exists
                          ? std::to_string(facts.volume) + ":" + std::to_string(facts.indexHigh) +
                                ":" + std::to_string(facts.indexLow)
                          : fullPathOf(path);
  if (isGuarded(path, facts)) {
    forecast.failure = FileError{FileStep::guarded, 0};
    return forecast;
  }
  if (!facts.exists) {
    std::string folder(folderOf(name));
    DWORD attributes = GetFileAttributesA(folder.empty() ? "." : folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
      forecast.failure = FileError{FileStep::createTemporary, errnoOf(GetLastError())};
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      forecast.failure = FileError{FileStep::createTemporary, ENOENT};
    return forecast;
  }
  DWORD attributes = GetFileAttributesA(path);
  if (!facts.plainFile) {
    forecast.kind = OutputKind::otherFile;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      forecast.failure = FileError{FileStep::openInPlace, EACCES, true};
    return forecast;
  }
  forecast.kind = OutputKind::regularFile;
  if (facts.readOnly)
    forecast.failure = FileError{FileStep::openInPlace, EACCES, true};
  int descriptor = _open(path, _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    forecast.readError = errno;
    return forecast;
  }
  struct _stat64 status {};
  std::uint64_t size =
      _fstat64(descriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  forecast.bytes = std::make_unique<WindowsReadableFile>(descriptor, size);
  // Every file is written again here, even one that holds its bytes already.
  forecast.keptWhenSame = false;
  return forecast;
}

std::optional<FileError> WindowsFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  char path[kPathBytes];
  if (name.size() >= sizeof path)
    return FileError{FileStep::inspect, ENAMETOOLONG};
  name.copy(path, name.size());
  path[name.size()] = '\0';
  FileFacts facts;
  int error = 0;
  if (!inspect(path, facts, error))
    return FileError{FileStep::inspect, error};
  if (isGuarded(path, facts))
    return FileError{FileStep::guarded, 0};
  // A read-only file cannot be replaced, and writing it in place fails at once.
  if (facts.exists && (!facts.plainFile || facts.links > 1 || facts.readOnly))
    return rewriteInPlace(path, source);
  char temporary[kPathBytes];
  int descriptor = createTemporary(name, temporary);
  if (descriptor < 0) {
    int failure = errno;
    if (facts.exists && failure == EACCES)
      return rewriteInPlace(path, source);
    return FileError{FileStep::createTemporary, failure};
  }
  std::optional<FileError> failure;
  if (int writeError = writeAll(descriptor, source))
    failure = FileError{FileStep::write, writeError};
  if (_close(descriptor) != 0 && !failure)
    failure = FileError{FileStep::close, errno};
  if (!failure) {
    if (int moveError = moveOver(temporary, path))
      failure = FileError{FileStep::rename, moveError};
  }
  if (failure)
    _unlink(temporary);
  return failure;
}

}  // namespace

const char* systemReason(int code) {
  return std::strerror(code);
}

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<WindowsFileSystem>();
}

}  // namespace ostrel
