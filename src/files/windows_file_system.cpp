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
#include "files/replace_steps.h"
#include "files/temporary_name.h"

namespace ostrel {
namespace {

constexpr std::size_t kPathBytes = 4096;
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

// The C runtime takes at most an int's worth of bytes at once.
unsigned callBytes(std::size_t bytes) {
  return bytes > 0x40000000u ? 0x40000000u : static_cast<unsigned>(bytes);
}

FileResult<std::size_t> readSome(int descriptor, char* into, std::size_t capacity) {
  int got = _read(descriptor, into, callBytes(capacity));
  if (got < 0)
    return FileError{FileStep::read, errno};
  return static_cast<std::size_t>(got);
}

// Nothing written here blocks for long, so nothing waits.
FileResult<std::size_t> writeSome(int descriptor, std::string_view bytes, bool) {
  int written = _write(descriptor, bytes.data(), callBytes(bytes.size()));
  if (written < 0)
    return FileError{FileStep::write, errno};
  return static_cast<std::size_t>(written);
}

// The file was opened shared with no other writer, which locks it.
FileResult<> lockOpened(int) {
  return {};
}

FileResult<> truncateToNothing(int descriptor) {
  if (_chsize_s(descriptor, 0) != 0)
    return FileError{FileStep::truncate, errno};
  return {};
}

constexpr DescriptorCalls kCalls = {writeSome, readSome, lockOpened, truncateToNothing, _close};

// What a name is now: whether it exists, and if so its file's identity and kind.
struct FileFacts {
  bool exists = false;
  bool plainFile = true;  // a file on a disk, not a folder, a device or a pipe
  bool folder = false;
  bool readOnly = false;
  DWORD links = 1;
  FileIdentity identity;  // a volume and a file index
  std::uint64_t size = 0;
};

// What stands at `name`; FileStep::inspect when it cannot be told.
FileResult<FileFacts> inspect(const char* name) {
  FileFacts facts;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD failure = GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND)
      return facts;
    return FileError{FileStep::inspect, errnoOf(failure)};
  }
  facts.exists = true;
  facts.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    facts.plainFile = false;
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  facts.plainFile = GetFileType(handle) == FILE_TYPE_DISK && !facts.folder &&
                    GetFileInformationByHandle(handle, &information) != 0;
  facts.links = information.nNumberOfLinks;
  facts.identity = {information.dwVolumeSerialNumber,
                    (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  facts.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  CloseHandle(handle);
  return facts;
}

// `name` as a string the system calls take; false when it is too long for one.
bool copyName(std::string_view name, char (&path)[kPathBytes]) {
  if (name.size() >= sizeof path)
    return false;
  name.copy(path, name.size());
  path[name.size()] = '\0';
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

class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem() : processId_(GetCurrentProcessId()) {}

  FileResult<std::unique_ptr<ReadableFile>> openForReading(const char* name) override {
    int descriptor = _open(name, _O_RDONLY | _O_BINARY);
    if (descriptor < 0)
      return FileError{FileStep::open, errno};
    struct _stat64 status {};
    std::uint64_t size = 0;
    if (_fstat64(descriptor, &status) == 0 && (status.st_mode & _S_IFREG) != 0)
      size = static_cast<std::uint64_t>(status.st_size);
    return std::unique_ptr<ReadableFile>(
        std::make_unique<DescriptorFile>(descriptor, size, kCalls));
  }

  FileResult<> replaceFile(std::string_view name, ByteSource& source) override;
  ReplaceForecast foreseeReplace(std::string_view name) override;

  // A file yet to be made is told by its full path, its folder by none.
  void guard(const char* name) override {
    FileResult<FileFacts> facts = inspect(name);
    if (!facts.ok())
      return;
    if (facts.value().exists)
      guarded_.addFile(facts.value().identity);
    else
      guarded_.addAbsent({}, fullPathOf(name));
  }

  std::string currentFolder() const override {
    char folder[kPathBytes];
    return _getcwd(folder, sizeof folder) != nullptr ? folder : "";
  }

 private:
  bool isGuarded(const char* name, const FileFacts& facts) const {
    return facts.exists ? guarded_.holdsFile(facts.identity)
                        : guarded_.holdsAbsent({}, fullPathOf(name));
  }

  FileResult<int> createTemporary(std::string_view name, char (&temporary)[kPathBytes]) {
    std::string_view folder = folderOf(name);
    if (folder.size() >= sizeof temporary)
      return FileError{FileStep::createTemporary, ENAMETOOLONG};
    folder.copy(temporary, folder.size());
    return createUnderTemporaryName(temporary, sizeof temporary, folder.size(), processId_,
                                    counter_, [](const char* path) -> FileResult<int> {
                                      int descriptor =
                                          _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                                _S_IREAD | _S_IWRITE);
                                      if (descriptor < 0)
                                        return FileError{FileStep::createTemporary, errno};
                                      return descriptor;
                                    });
  }

  // A reader that holds the file open makes the move fail for a moment; it is tried again.
  static FileResult<> moveOver(const char* from, const char* to) {
    for (int attempt = 1;; ++attempt) {
      if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0)
        return {};
      DWORD error = GetLastError();
      bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                  error == ERROR_LOCK_VIOLATION;
      if (!held || attempt == kMoveAttempts)
        return FileError{FileStep::rename, errnoOf(error)};
      Sleep(kMoveRetryMilliseconds);
    }
  }

  // ReplaceFile keeps the old file's security descriptor, attributes and streams, which a
  // move would give up for the temporary file's: whether it did. It did not, with nothing
  // changed, where it cannot merge them: the file must be rewritten where it stands.
  static FileResult<bool> replaceOver(const char* from, const char* to) {
    for (int attempt = 1;; ++attempt) {
      if (ReplaceFileA(to, from, nullptr, 0, nullptr, nullptr) != 0)
        return true;
      DWORD error = GetLastError();
      // The old file went meanwhile, or ReplaceFile removed it and could not finish: the
      // temporary file simply takes the name.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        FileResult<> moved = moveOver(from, to);
        if (!moved.ok())
          return moved.error();
        return true;
      }
      bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                  error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
      if (!held)
        return false;
      if (attempt == kMoveAttempts)
        return FileError{FileStep::rename, errnoOf(error)};
      Sleep(kMoveRetryMilliseconds);
    }
  }

  // Opened without truncating it and without sharing it with another writer, so that two runs
  // at once take turns (each waits at most kMostWaitForLockMilliseconds); a file on a disk is
  // then emptied and written, a device only written.
  static FileResult<> rewriteInPlace(const char* name, ByteSource& source) {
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
    return closeWritten(descriptor, rewriteOpened(descriptor, onDisk, source, kCalls), true,
                        kCalls);
  }

  void foreseeBytes(const char* path, ReplaceForecast& forecast);
  // Leaves a file that holds the bytes already as it is, but for its modification time, as a
  // watcher of the file expects after a run; whether it did.
  bool keepIfUnchanged(const char* path, std::uint64_t size, ByteSource& source);
  // Writes through a temporary file put in place of the name: whether it did, or a failure.
  // It did not, with nothing changed, where the file must be rewritten where it stands.
  FileResult<bool> replaceThroughTemporary(std::string_view name, const char* path, bool exists,
                                           ByteSource& source);

  // Once per folder, with the file just written there: the temporary files that runs ended
  // while they wrote left behind go, once an hour old by that file's time and their process
  // gone.
  void sweepOnce(std::string_view folder, const char* written);

  DWORD processId_;
  unsigned counter_ = 0;
  ByteComparison comparison_;
  GuardedFiles guarded_;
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

// A new file needs a folder to create its temporary file in.
FileResult<> foreseeNewFile(std::string_view name) {
  std::string folder(folderOf(name));
  DWORD attributes = GetFileAttributesA(folder.empty() ? "." : folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return temporaryFailure(errnoOf(GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return temporaryFailure(ENOENT);
  return {};
}

// Opens a file on a disk to be compared with the new bytes and have its time set, as leaving
// it as it is needs.
HANDLE openToCompare(const char* path) {
  return CreateFileA(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Mirrors replaceFile without taking any of its steps. Whether a folder takes new files cannot
// be told without making one, so that is not foreseen.
ReplaceForecast WindowsFileSystem::foreseeReplace(std::string_view name) {
  ReplaceForecast forecast;
  forecast.identity = std::string(name);
  char path[kPathBytes];
  if (!copyName(name, path)) {
    forecast.outcome = FileError{FileStep::inspect, ENAMETOOLONG};
    return forecast;
  }
  FileResult<FileFacts> inspected = inspect(path);
  if (!inspected.ok()) {
    forecast.outcome = inspected.error();
    return forecast;
  }
  const FileFacts& facts = inspected.value();
  forecast.identity = facts.exists ? identityText(facts.identity) : fullPathOf(path);
  if (isGuarded(path, facts)) {
    forecast.outcome = FileError{FileStep::guarded, 0};
    return forecast;
  }
  if (!facts.exists) {
    forecast.outcome = foreseeNewFile(name);
    return forecast;
  }
  if (!facts.plainFile) {
    forecast.kind = OutputKind::otherFile;
    if (facts.folder)
      forecast.outcome = FileError{FileStep::openInPlace, EACCES};
    return forecast;
  }
  forecast.kind = OutputKind::regularFile;
  if (facts.readOnly)
    forecast.outcome = FileError{FileStep::openInPlace, EACCES};
  foreseeBytes(path, forecast);
  return forecast;
}

void WindowsFileSystem::foreseeBytes(const char* path, ReplaceForecast& forecast) {
  HANDLE handle = openToCompare(path);
  forecast.keptWhenSame = handle != INVALID_HANDLE_VALUE;
  if (handle != INVALID_HANDLE_VALUE)
    CloseHandle(handle);
  int descriptor = _open(path, _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    forecast.bytes = FileError{FileStep::open, errno};
    return;
  }
  struct _stat64 status {};
  std::uint64_t size =
      _fstat64(descriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  forecast.bytes =
      std::unique_ptr<ReadableFile>(std::make_unique<DescriptorFile>(descriptor, size, kCalls));
}

bool WindowsFileSystem::keepIfUnchanged(const char* path, std::uint64_t size, ByteSource& source) {
  if (size != source.size())
    return false;
  HANDLE handle = openToCompare(path);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return false;
  }
  bool same = comparison_.holds(descriptor, size, source, kCalls);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  same = same && SetFileTime(handle, nullptr, nullptr, &now) != 0;
  _close(descriptor);
  return same;
}

FileResult<> WindowsFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  char path[kPathBytes];
  if (!copyName(name, path))
    return FileError{FileStep::inspect, ENAMETOOLONG};
  FileResult<FileFacts> inspected = inspect(path);
  if (!inspected.ok())
    return inspected.error();
  const FileFacts& facts = inspected.value();
  if (isGuarded(path, facts))
    return FileError{FileStep::guarded, 0};
  if (facts.exists && facts.plainFile && keepIfUnchanged(path, facts.size, source))
    return {};
  // A read-only file cannot be replaced, and writing it in place fails at once.
  if (facts.exists && (!facts.plainFile || facts.links > 1 || facts.readOnly))
    return rewriteInPlace(path, source);
  FileResult<bool> replaced = replaceThroughTemporary(name, path, facts.exists, source);
  if (!replaced.ok())
    return replaced.error();
  if (replaced.value())
    return {};
  source.rewind();
  return rewriteInPlace(path, source);
}

FileResult<bool> WindowsFileSystem::replaceThroughTemporary(std::string_view name, const char* path,
                                                            bool exists, ByteSource& source) {
  char temporary[kPathBytes];
  FileResult<int> created = createTemporary(name, temporary);
  if (!created.ok()) {
    if (exists && created.error().code == EACCES)
      return false;
    return temporaryFailure(created.error().code);
  }
  const FileResult<> outcome = closeWritten(
      created.value(), writeAll(created.value(), source, false, false, kCalls), false, kCalls);
  if (!outcome.ok()) {
    _unlink(temporary);
    return outcome.error();
  }
  sweepOnce(folderOf(name), temporary);
  FileResult<bool> replaced = true;
  if (exists) {
    replaced = replaceOver(temporary, path);
  } else if (FileResult<> moved = moveOver(temporary, path); !moved.ok()) {
    replaced = moved.error();
  }
  if (!replaced.ok() || !replaced.value())
    _unlink(temporary);
  return replaced;
}

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<WindowsFileSystem>();
}

// Windows ends a console program on Ctrl+C or a closed console without a signal that could
// remove the temporary file being written, which is open and so cannot be removed then; a
// later run removes it once it is an hour old.
void removeTemporaryFileOnSignals() {}

}  // namespace ostrel
