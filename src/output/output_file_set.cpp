#include "output/output_file_set.h"

#include <algorithm>
#include <cstring>

namespace ostrel {
namespace {

// An empty slot of the index.
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// Eight bytes a step, then a final mix (that of MurmurHash3) so that the low bits, which pick
// the slot, depend on every byte. A byte at a time, the chain of multiplications was the cost of
// a name. The value only places names in the index, so the byte order may change it.
std::uint32_t hashName(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = name.size();
  std::size_t index = 0;
  for (; index + 8 <= name.size(); index += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + index, 8);
    hash = (hash ^ word) * kMultiplier;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, name.data() + index, name.size() - index);
  hash = (hash ^ tail) * kMultiplier;
  hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDu;
  return static_cast<std::uint32_t>(hash ^ (hash >> 33));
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
  std::vector<std::uint32_t> grown;
  if (!allocated([&grown, slots] { grown.assign(slots, kNoId); })) {
    budget.give(slots * sizeof(std::uint32_t));
    return false;
  }
  index_.swap(grown);
  budget.give(grown.size() * sizeof(std::uint32_t));
  for (std::uint32_t id = 0; id < entries_.size(); ++id)
    placeInIndex(id);
  return true;
}

std::optional<std::uint32_t> OutputFileSet::insert(std::string_view bytes, MemoryBudget& budget) {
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
