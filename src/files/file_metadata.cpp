#include "files/file_metadata.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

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

// What the copy does with an attribute of the old file.
enum class Carried : std::uint8_t { acl, copied, label, left, impossible };

Carried carriedAs(std::string_view name) {
  if (name == kAcl)
    return Carried::acl;
  if (name.starts_with("user."))
    return Carried::copied;
  if (name == kLabel)
    return Carried::label;
  // An ACL of another kind (system.nfs4_acl) cannot be copied so.
  return name.starts_with("system.") ? Carried::impossible : Carried::left;
}

// Hands each attribute name of the file open as `from` to `visit`, listed into `names`, until
// it returns false; false then. A file system without attributes has none to hand.
template <typename Visit>
bool eachAttribute(int from, char* names, Visit&& visit) {
  ssize_t listed = ::flistxattr(from, names, kListBytes);
  if (listed < 0)
    return errno == ENOTSUP;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const char* name = names + at;
    at += std::strlen(name) + 1;
    if (!visit(name))
      return false;
  }
  return true;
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

bool MetadataCopy::ownerGiven(const struct stat& status, const WalkedFolder& folder) const {
  // A new file is the user's, in the user's group, or in the folder's where it is setgid.
  const bool groupOfFolder = (folder.status.st_mode & S_ISGID) != 0;
  return status.st_uid == user_ && status.st_gid == (groupOfFolder ? folder.status.st_gid : group_);
}

bool MetadataCopy::inGroup(gid_t group) const {
  if (group == group_)
    return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool MetadataCopy::canKeep(int from, const struct stat& status, const WalkedFolder& folder) const {
  // Root may give a file any owner; another user only one of their groups to a file of theirs.
  if (!ownerGiven(status, folder) && user_ != 0 &&
      (status.st_uid != user_ || !inGroup(status.st_gid)))
    return false;
#ifdef __linux__
  return eachAttribute(from, names_.get(),
                       [](const char* name) { return carriedAs(name) != Carried::impossible; });
#else
  (void)from;
  return true;
#endif
}

bool MetadataCopy::keepOwner(int to, const struct stat& status, const WalkedFolder& folder) {
  if (ownerGiven(status, folder))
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
  bool acl = false;
  const bool copied = eachAttribute(from, names_.get(), [&](const char* name) {
    const Carried carried = carriedAs(name);
    acl = acl || carried == Carried::acl;
    return carried == Carried::left || (carried != Carried::impossible &&
                                        copyAttribute(from, to, name, carried == Carried::label));
  });
  if (!copied)
    return false;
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
