#include "output/output_file_set.h"

#include <algorithm>
#include <new>

namespace ostrel {
namespace {

std::uint32_t hashName(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a: short names, one pass, good spread
  for (char byte : name) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::string_view OutputFileSet::name(std::uint32_t id) const {
  const Entry& entry = entries_[id];
  return std::string_view(nameBytes_).substr(entry.offset, entry.length);
}

std::optional<std::uint32_t> OutputFileSet::find(std::string_view name, std::uint32_t hash) const {
  if (index_.empty())
    return std::nullopt;
  std::size_t mask = index_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    std::uint32_t id = index_[slot];
    if (id == kNoId)
      return std::nullopt;
    if (entries_[id].hash == hash && this->name(id) == name)
      return id;
  }
}

void OutputFileSet::placeInIndex(std::uint32_t id) {
  std::size_t mask = index_.size() - 1;
  std::size_t slot = entries_[id].hash & mask;
  while (index_[slot] != kNoId)
    slot = (slot + 1) & mask;
  index_[slot] = id;
}

bool OutputFileSet::growIndex(MemoryBudget& budget) {
  std::size_t slots = index_.empty() ? 16 : index_.size() * 2;
  if (!budget.take(slots * sizeof(std::uint32_t)))
    return false;
  try {
    std::vector<std::uint32_t> grown(slots, kNoId);
    index_.swap(grown);
    budget.give(grown.size() * sizeof(std::uint32_t));
  } catch (const std::bad_alloc&) {
    budget.give(slots * sizeof(std::uint32_t));
    return false;
  }
  for (std::uint32_t id = 0; id < entries_.size(); ++id)
    placeInIndex(id);
  return true;
}

std::optional<std::uint32_t> OutputFileSet::insert(const ShortText& name, MemoryBudget& budget) {
  std::string_view bytes = name.view();
  std::uint32_t hash = hashName(bytes);
  if (std::optional<std::uint32_t> known = find(bytes, hash))
    return known;
  if (entries_.size() >= kNoId)
    return std::nullopt;
  if ((entries_.size() + 1) * 2 > index_.size() && !growIndex(budget))
    return std::nullopt;
  if (!makeRoom(entries_, 1, budget) || !makeRoom(nameBytes_, bytes.size(), budget)) {
    return std::nullopt;
  }
  std::uint32_t id = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({nameBytes_.size(), static_cast<std::uint8_t>(bytes.size()), hash});
  nameBytes_.append(bytes);
  placeInIndex(id);
  return id;
}

std::vector<std::uint32_t> OutputFileSet::idsInNameOrder() const {
  std::vector<std::uint32_t> ids(entries_.size());
  for (std::uint32_t id = 0; id < ids.size(); ++id)
    ids[id] = id;
  // string_view compares bytes as unsigned values, a prefix first: the order of compareTexts.
  std::sort(ids.begin(), ids.end(),
            [this](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
  return ids;
}

}  // namespace ostrel
