// The file system of Windows. Each output file is written to a temporary file in its own
// folder and put in place of the old one with ReplaceFile, which keeps what the old file was
// beyond its bytes (its security descriptor, attributes and streams), or moved to a new name;
// both are retried for a short while when a reader such as a status bar holds the file open.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/temporary_name.h"

namespace ostrel {
namespace {

constexpr std::size_t kPathBytes = 4096;
constexpr int kMostTemporaryNames = 100;
constexpr int kMoveAttempts = 10;
constexpr DWORD kMoveRetryMilliseconds = 50;
// How long another run may hold a file that is rewritten in place before it counts as not
// written.
constexpr DWORD kMostWaitForLockMilliseconds = 2000;
constexpr ULONGLONG kStaleTicks = 36'000'000'000ULL;  // an hour, in the 100 ns of a FILETIME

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
    if (folder.size() >= sizeof temporary) {
      errno = ENAMETOOLONG;
      return -1;
    }
    folder.copy(temporary, folder.size());
    for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
      if (formatTemporaryName(temporary + folder.size(), sizeof temporary - folder.size(),
                              processId_, counter_++) == 0) {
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

  // ReplaceFile keeps the old file's security descriptor, attributes and streams, which a
  // move would give up for the temporary file's. Sets `inPlace` where it cannot merge them.
  static int replaceOver(const char* from, const char* to, bool& inPlace) {
    for (int attempt = 1;; ++attempt) {
      if (ReplaceFileA(to, from, nullptr, 0, nullptr, nullptr) != 0)
        return 0;
      DWORD error = GetLastError();
      // The old file went meanwhile, or ReplaceFile removed it and could not finish: the
      // temporary file simply takes the name.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return moveOver(from, to);
      bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                  error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
      if (!held) {
        inPlace = true;
        return 0;
      }
      if (attempt == kMoveAttempts)
        return errnoOf(error);
      Sleep(kMoveRetryMilliseconds);
    }
  }

  // Opened without truncating it and without sharing it with another writer, so that two runs
  // at once take turns (each waits at most kMostWaitForLockMilliseconds); a file on a disk is
  // then emptied and written, a device only written.
  static std::optional<FileError> rewriteInPlace(const char* name, ByteSource& source) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (DWORD waited = 0;; waited += kMoveRetryMilliseconds) {
      handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE)
        break;
      DWORD error = GetLastError();
      if (error != ERROR_SHARING_VIOLATION)
        return FileError{FileStep::openInPlace, errnoOf(error)};
      if (waited >= kMostWaitForLockMilliseconds)
        return FileError{FileStep::lock, EBUSY};
      Sleep(kMoveRetryMilliseconds);
    }
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
    int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY);
    if (descriptor < 0) {
      CloseHandle(handle);
      return FileError{FileStep::openInPlace, EMFILE};
    }
    std::optional<FileError> failure;
    if (onDisk && _chsize_s(descriptor, 0) != 0)
      failure = FileError{FileStep::truncate, errno};
    if (!failure) {
      if (int error = writeAll(descriptor, source))
        failure = FileError{FileStep::write, error, true};
    }
    if (_close(descriptor) != 0 && !failure)
      failure = FileError{FileStep::close, errno, true};
    return failure;
  }

  // Once per folder, with the file just written there: the temporary files that runs ended
  // while they wrote left behind go, once an hour old by that file's time and their process
  // gone.
  void sweepOnce(std::string_view folder, const char* written);

  DWORD processId_;
  unsigned counter_ = 0;
  std::vector<GuardedFile> guarded_;
  std::vector<std::string> swept_;  // full paths of the folders swept, in lower case
};

bool processHasEnded(std::uint64_t process) {
  if (process == GetCurrentProcessId())
    return true;  // an earlier process of this id: this run leaves no temporary file behind
  if (process == 0 || process > 0xFFFFFFFFULL)
    return false;
  HANDLE handle =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  if (handle == nullptr)
    return GetLastError() == ERROR_INVALID_PARAMETER;  // no process has that id
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(handle, &code) != 0 && code != STILL_ACTIVE;
  CloseHandle(handle);
  return ended;
}

// A temporary file that could not be created: where there is no folder, the name leads nowhere.
FileError temporaryFailure(int code) {
  return FileError{code == ENOENT ? FileStep::reachFolder : FileStep::createTemporary, code};
}

ULONGLONG ticksOf(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void WindowsFileSystem::sweepOnce(std::string_view folder, const char* written) {
  const std::string folderName(folder.empty() ? std::string_view(".") : folder);
  const std::string key = fullPathOf(folderName.c_str());
  for (const std::string& done : swept_) {
    if (done == key)
      return;
  }
  swept_.push_back(key);
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (GetFileAttributesExA(written, GetFileExInfoStandard, &facts) == 0)
    return;
  const ULONGLONG now = ticksOf(facts.ftLastWriteTime);
  const std::string pattern = std::string(folder) + ".ostrel-*.tmp";
  WIN32_FIND_DATAA entry{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    std::optional<std::uint64_t> process = processOfTemporaryName(entry.cFileName);
    if (!process || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ticksOf(entry.ftLastWriteTime) + kStaleTicks >= now || !processHasEnded(*process))
      continue;
    DeleteFileA((std::string(folder) + entry.cFileName).c_str());
  } while (FindNextFileA(search, &entry) != 0);
  FindClose(search);
}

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
      forecast.failure = temporaryFailure(errnoOf(GetLastError()));
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      forecast.failure = temporaryFailure(ENOENT);
    return forecast;
  }
  DWORD attributes = GetFileAttributesA(path);
  if (!facts.plainFile) {
    forecast.kind = OutputKind::otherFile;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      forecast.failure = FileError{FileStep::openInPlace, EACCES};
    return forecast;
  }
  forecast.kind = OutputKind::regularFile;
  if (facts.readOnly)
    forecast.failure = FileError{FileStep::openInPlace, EACCES};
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
    return temporaryFailure(failure);
  }
  std::optional<FileError> failure;
  if (int writeError = writeAll(descriptor, source))
    failure = FileError{FileStep::write, writeError};
  if (_close(descriptor) != 0 && !failure)
    failure = FileError{FileStep::close, errno};
  bool inPlace = false;
  if (!failure) {
    sweepOnce(folderOf(name), temporary);
    int moveError =
        facts.exists ? replaceOver(temporary, path, inPlace) : moveOver(temporary, path);
    if (moveError != 0)
      failure = FileError{FileStep::rename, moveError};
  }
  if (failure || inPlace)
    _unlink(temporary);
  if (!inPlace)
    return failure;
  source.rewind();
  return rewriteInPlace(path, source);
}

}  // namespace

const char* systemReason(int code) {
  return std::strerror(code);
}

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<WindowsFileSystem>();
}

// Windows ends a console program on Ctrl+C or a closed console without a signal that could
// remove the temporary file being written, which is open and so cannot be removed then; a
// later run removes it once it is an hour old.
void removeTemporaryFileOnSignals() {}

}  // namespace ostrel
