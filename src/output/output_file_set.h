#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/memory_budget.h"
#include "text/short_text.h"

namespace ostrel {

/// The names of the files to rewrite, each once. Names get ids in the order they first come;
/// the byte order of the names is worked out once, when the files are written.
class OutputFileSet {
 public:
  /// The id of `name`, added when new; nullopt when memory ran out.
  std::optional<std::uint32_t> insert(std::string_view name, MemoryBudget& budget);
  std::size_t size() const { return entries_.size(); }
  std::string_view name(std::uint32_t id) const;
  /// All ids, ordered by their names as unsigned bytes, a prefix first.
  std::vector<std::uint32_t> idsInNameOrder() const;

 private:
  struct Entry {
    std::size_t offset;
    std::uint8_t length;
    std::uint32_t hash;
  };

  std::optional<std::uint32_t> find(std::string_view name, std::uint32_t hash) const;
  bool growIndex(MemoryBudget& budget);
  void placeInIndex(std::uint32_t id);

  std::string nameBytes_;
  std::vector<Entry> entries_;
  // Open addressing over the ids; its size is a power of two, at most half full.
  std::vector<std::uint32_t> index_;
};

}  // namespace ostrel
