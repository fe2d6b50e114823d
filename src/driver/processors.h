#pragma once

#include <cstdint>

namespace ostrel {

/// The number of processors this process may run on: its affinity, which `taskset` and
/// container CPU sets narrow, rather than all of the machine's. At least 1.
unsigned usableProcessors();

/// How many of `wanted` threads the address-space limit (`ulimit -v`, RLIMIT_AS) leaves room
/// for once a run on one thread has room for `bytesToHandle` more bytes of control files:
/// `wanted` where there is no limit, fewer (down to 0) where room for them is short.
unsigned threadsWithinAddressSpace(unsigned wanted, std::uint64_t bytesToHandle);

}  // namespace ostrel
