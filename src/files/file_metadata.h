#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "files/name_walk.h"

namespace ostrel {

/// Gives a temporary file what the file it replaces is beyond its bytes: owner and group, the
/// ACL (system.posix_acl_access), the user.* attributes and the SELinux label
/// (security.selinux), and the permission bits with setuid, setgid and sticky. Other
/// attributes are the system's own (security.ima), or do not belong on a text file
/// (security.capability, trusted.*), and are not carried over.
class MetadataCopy {
 public:
  MetadataCopy();

  /// The mode to create the temporary file with.
  static mode_t creationMode(const struct stat& status) { return status.st_mode & 0777; }

  /// Copies onto `to` from `from` (open for reading, `status` its state), in the order that keeps
  /// each: the owner (which clears setuid and setgid), the ACL and attributes, the mode. False
  /// when any of it cannot be set; the file must then be rewritten in place instead.
  bool copy(int from, int to, const struct stat& status, const WalkedFolder& folder);

  /// Whether copy() could keep it all, told from `from` alone, with no file to copy onto: the
  /// owner and group a new file gets or may be given, and no attribute that cannot be copied.
  /// The attributes and the mode a new file of the user's always takes are not asked.
  bool canKeep(int from, const struct stat& status, const WalkedFolder& folder) const;

 private:
  // Whether a file created in `folder` gets the owner and group of `status` by itself.
  bool ownerGiven(const struct stat& status, const WalkedFolder& folder) const;
  bool inGroup(gid_t group) const;
  bool keepOwner(int to, const struct stat& status, const WalkedFolder& folder);
  bool keepAttributes(int from, int to, const WalkedFolder& folder, bool& aclSet);
  bool copyAttribute(int from, int to, const char* name, bool onlyWhereDifferent);
  bool keepMode(int to, mode_t mode, bool anyway);

  mode_t umask_;
  uid_t user_;
  gid_t group_;
  // Made once, so that no file costs an allocation, and left unset: pages that no file needs
  // are never touched.
  std::unique_ptr<char[]> names_;
  std::unique_ptr<char[]> value_;
  std::unique_ptr<char[]> otherValue_;
};

}  // namespace ostrel
