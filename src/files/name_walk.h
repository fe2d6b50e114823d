#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/deferred_close.h"
#include "files/file_result.h"
#include "files/replace_steps.h"

namespace ostrel {

FileIdentity identityOf(const struct stat& status);

/// What stands at the end of an output name.
enum class NameKind : std::uint8_t {
  absent,        // nothing yet: the file is new
  regularFile,   // a file on a disk
  fifoOrDevice,  // written where it stands, neither locked nor truncated
  ownStream,     // the run's own standard output or standard error
};

/// A folder a walk reached: its descriptor (AT_FDCWD for the current folder, owned otherwise)
/// and what the rules ask of it.
struct WalkedFolder {
  WalkedFolder() = default;
  ~WalkedFolder();
  WalkedFolder(WalkedFolder&& other) noexcept;
  WalkedFolder& operator=(WalkedFolder&& other) noexcept;

  /// Sticky and writable by anyone (/tmp): anyone may have made what stands there, so the
  /// kernel's protected-symlinks, protected-regular and protected-FIFO rules apply.
  bool shared() const;

  int descriptor = -1;
  struct stat status {};
  bool onProc = false;                // below it every name is the kernel's own (/proc/self/fd/1)
  mutable std::int8_t givesAcl = -1;  // whether new files get an ACL of the folder's; -1 unasked
};

/// Where a walk ended. It holds what the walk keeps, so it is valid until the next walk.
struct WalkedName {
  const WalkedFolder* folder = nullptr;
  /// The last part of the name, or under /proc all of it from `folder` on, which the kernel
  /// resolves itself (`throughProc`); such a name is rewritten in place.
  const char* base = nullptr;
  bool throughProc = false;
  NameKind kind = NameKind::absent;
  struct stat status {};  // of what stands there, unless it is absent
  int stream = -1;        // 1 or 2 for the run's own stream
};

/// Finds what an output name denotes the way the kernel would, from folder descriptors, one
/// component at a time, so that no other user can swap a name between the look and the write
/// and a long link target works wherever a plain write through it does. A symbolic link is
/// followed only where the kernel's protected-symlinks rule allows it, whatever the system's
/// setting: in a shared folder (sticky and writable by anyone) when it belongs to the user
/// running Ostrel or to the folder's owner; that rule is applied to every link of a name, not
/// only to the last as the kernel does. A file or FIFO of another user there is refused as the
/// protected-regular and protected-FIFO rules refuse it. The folder of one name is kept for
/// the next name in the same folder.
class NameWalk {
 public:
  explicit NameWalk(DeferredClose& descriptors);
  NameWalk(const NameWalk&) = delete;
  NameWalk& operator=(const NameWalk&) = delete;

  /// Walks `name` and tells what stands at its end, or the failure replacing it would meet:
  /// a refused link or file, a guarded name, a folder, a name that cannot be looked at. Opens
  /// folders only, never the file, and changes nothing, so it also judges a name that is not
  /// to be written (the preview's question).
  FileResult<> walk(std::string_view name, WalkedName& found);

  /// Makes walks of any name that denotes the file `name` denotes, now or once it is created,
  /// fail with FileStep::guarded.
  void guard(const char* name);

 private:
  // The folder a walk stands in: one it owns, or one held elsewhere.
  struct Cursor {
    const WalkedFolder* at = nullptr;
    WalkedFolder owned;
    void moveTo(WalkedFolder&& next) {
      owned = std::move(next);
      at = &owned;
    }
  };

  // Puts `name` at the end of `pending_`, where the walk takes it apart.
  void load(std::string_view name);
  // Where the part of the name that starts at `start_` ends: at a slash or the name's end.
  std::size_t partEnd() const;
  // Where the walk of `name` starts: the folder kept for its folder part `key` (then at the
  // base name, at `baseStart`), the current folder, or the root.
  FileResult<> startAt(std::string_view name, std::string_view key, std::size_t baseStart,
                       Cursor& cursor);
  FileResult<> stepInto(Cursor& cursor, std::size_t end, int& links);
  FileResult<> followLink(Cursor& cursor, std::size_t end, const struct stat& link, int& links);
  // The name's last part: judged where it stands, or followed where it is a link (`followed`).
  FileResult<> reachLast(Cursor& cursor, std::size_t end, int& links, WalkedName& found,
                         bool& followed);
  FileResult<> judge(const WalkedFolder& folder, const char* base, const struct stat& status,
                     WalkedName& found) const;
  FileResult<> judgeThroughProc(const WalkedFolder& folder, WalkedName& found);
  FileResult<> judgeAbsent(const WalkedFolder& folder, const char* base, WalkedName& found) const;
  // Opens the folder `name`, not following it where it is a link unless `follow` says so.
  bool openFolder(int from, const char* name, WalkedFolder& folder, bool follow = false);
  bool openRoot(WalkedFolder& root);
  const WalkedFolder* currentFolder();
  void keep(Cursor& cursor, std::string_view key);
  // Gives `found` the folder of `cursor`, kept alive until the next walk.
  void settle(Cursor& cursor, WalkedName& found);

  static constexpr std::size_t kPendingBytes = 2 * PATH_MAX + 512;

  DeferredClose& descriptors_;
  uid_t user_;
  struct stat streams_[2]{};  // standard output and standard error, when open
  bool streamOpen_[2] = {false, false};
  WalkedFolder current_;
  bool currentKnown_ = false;
  WalkedFolder kept_;  // the folder of the last name, for the next one
  char keptKey_[PATH_MAX];
  std::size_t keptKeyLength_ = 0;
  bool keptValid_ = false;
  WalkedFolder transient_;  // a folder reached through a link, kept until the next walk
  GuardedFiles guarded_;
  // What is left of the name, at the end of the buffer, so that a link's target can be put in
  // front of it; no allocation for any name.
  char pending_[kPendingBytes];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  char target_[PATH_MAX];
};

}  // namespace ostrel
