#include "files/file_metadata.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace ostrel {
namespace {

// The largest list of names and the largest value Linux keeps for one file.
constexpr std::size_t kListBytes = std::size_t{64} << 10;
constexpr std::size_t kValueBytes = std::size_t{64} << 10;
constexpr const char* kAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";
constexpr const char* kLabel = "security.selinux";

#ifdef __linux__
// Whether a file created in `folder` gets an ACL of the folder's default one.
bool givesAcl(const WalkedFolder& folder) {
  if (folder.givesAcl < 0) {
    ssize_t size = folder.descriptor == AT_FDCWD
                       ? ::getxattr(".", kDefaultAcl, nullptr, 0)
                       : ::fgetxattr(folder.descriptor, kDefaultAcl, nullptr, 0);
    // A folder opened only as a place (O_PATH) cannot be asked: it may.
    const bool none = size < 0 && (errno == ENODATA || errno == ENOTSUP);
    folder.givesAcl = none ? 0 : 1;
  }
  return folder.givesAcl == 1;
}
#endif

}  // namespace

MetadataCopy::MetadataCopy()
    : user_(::geteuid()),
      group_(::getegid()),
      names_(new char[kListBytes]),
      value_(new char[kValueBytes]),
      otherValue_(new char[kValueBytes]) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  umask_ = mask;
}

bool MetadataCopy::copy(int from, int to, const struct stat& status, const WalkedFolder& folder) {
  bool aclSet = false;
  return keepOwner(to, status, folder) && keepAttributes(from, to, folder, aclSet) &&
         keepMode(to, status.st_mode & 07777, aclSet);
}

bool MetadataCopy::keepOwner(int to, const struct stat& status, const WalkedFolder& folder) {
  // A new file is the user's, in the user's group, or in the folder's where it is setgid.
  const bool groupOfFolder = (folder.status.st_mode & S_ISGID) != 0;
  if (status.st_uid == user_ && status.st_gid == (groupOfFolder ? folder.status.st_gid : group_))
    return true;
  struct stat created {};
  if (::fstat(to, &created) != 0)
    return false;
  if (created.st_uid == status.st_uid && created.st_gid == status.st_gid)
    return true;
  return ::fchown(to, status.st_uid, status.st_gid) == 0;
}

bool MetadataCopy::keepAttributes(int from, int to, const WalkedFolder& folder, bool& aclSet) {
#ifdef __linux__
  ssize_t listed = ::flistxattr(from, names_.get(), kListBytes);
  if (listed < 0)
    return errno == ENOTSUP;  // a file system without attributes: there are none to keep
  bool acl = false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const char* name = names_.get() + at;
    const std::string_view text(name);
    at += text.size() + 1;
    if (text == kAcl) {
      acl = true;
      if (!copyAttribute(from, to, name, false))
        return false;
    } else if (text.starts_with("user.")) {
      if (!copyAttribute(from, to, name, false))
        return false;
    } else if (text == kLabel) {
      if (!copyAttribute(from, to, name, true))
        return false;
    } else if (text.starts_with("system.")) {
      return false;  // an ACL of another kind (system.nfs4_acl), which cannot be copied so
    }
  }
  // Nor may the new file have more than the old: an ACL it got from the folder goes.
  if (!acl && givesAcl(folder) && ::fremovexattr(to, kAcl) != 0 && errno != ENODATA)
    return false;
  aclSet = acl || givesAcl(folder);
  return true;
#else
  (void)from;
  (void)to;
  (void)folder;
  aclSet = false;
  return true;
#endif
}

bool MetadataCopy::copyAttribute(int from, int to, const char* name, bool onlyWhereDifferent) {
#ifdef __linux__
  ssize_t size = ::fgetxattr(from, name, value_.get(), kValueBytes);
  if (size < 0)
    return false;
  if (onlyWhereDifferent) {
    ssize_t given = ::fgetxattr(to, name, otherValue_.get(), kValueBytes);
    if (given == size && std::memcmp(value_.get(), otherValue_.get(), given) == 0)
      return true;
  }
  return ::fsetxattr(to, name, value_.get(), static_cast<std::size_t>(size), 0) == 0;
#else
  (void)from;
  (void)to;
  (void)name;
  (void)onlyWhereDifferent;
  return true;
#endif
}

bool MetadataCopy::keepMode(int to, mode_t mode, bool anyway) {
  // The temporary file was created with the mode less the umask; only a difference, setuid,
  // setgid or sticky (which a change of owner clears), or an ACL set costs a call.
  const bool special = (mode & 07000) != 0;
  if (!anyway && !special && (mode & ~umask_) == mode)
    return true;
  if (::fchmod(to, mode) != 0)
    return false;
  if (!special)
    return true;
  // Setgid is dropped without a word for a group the user is not in.
  struct stat given {};
  return ::fstat(to, &given) == 0 && (given.st_mode & 07777) == mode;
}

}  // namespace ostrel
