/*
 * Builds temporary file names and parses them back to a process id; the format string and the
 * parser spell out the pattern separately, so both must change together.
 */
#include "files/temporary_name.h"

#include <cstdio>

namespace ostrel {
namespace {

constexpr std::string_view kStart = ".ostrel-";
constexpr std::string_view kEnd = ".tmp";

// The digits at the front of `text`, taken off it; nothing when there are none or too many.
std::optional<std::uint64_t> takeNumber(std::string_view& text) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    // Ten digits hold any 32-bit number (up to 4294967295) and keep `value` far from overflowing
    // 64 bits.
    if (++digits > 10)
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[digits - 1] - '0');
  }
  if (digits == 0)
    return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

}  // namespace

std::size_t formatTemporaryName(char* into, std::size_t capacity, unsigned long processId,
                                unsigned counter) {
  int length = std::snprintf(into, capacity, ".ostrel-%lu-%u.tmp", processId, counter);
  // snprintf returns the untruncated length, so one equal to `capacity` already means a cut name.
  if (length < 0 || static_cast<std::size_t>(length) >= capacity)
    return 0;
  return static_cast<std::size_t>(length);
}

std::optional<std::uint64_t> processOfTemporaryName(std::string_view name) {
  if (!name.starts_with(kStart) || !name.ends_with(kEnd))
    return std::nullopt;
  // The length cannot wrap below zero: no '-' occurs in kEnd, so the two matched ends never
  // overlap.
  name = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  std::optional<std::uint64_t> process = takeNumber(name);
  if (!process || name.empty() || name.front() != '-')
    return std::nullopt;
  name.remove_prefix(1);
  if (!takeNumber(name) || !name.empty())
    return std::nullopt;
  return process;
}

}  // namespace ostrel
