#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

/// The name of a temporary file, ".ostrel-PID-N.tmp" (PID the process id, N a counter), written
/// into `into`; its length, or 0 when it does not fit in `capacity` bytes and its zero byte.
std::size_t formatTemporaryName(char* into, std::size_t capacity, unsigned long processId,
                                unsigned counter);

/// The process id in a name of that pattern; nothing for any other name.
std::optional<std::uint64_t> processOfTemporaryName(std::string_view name);

}  // namespace ostrel
