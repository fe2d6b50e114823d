#pragma once

namespace ostrel {

/// The number of processors this process may run on: its affinity, which `taskset` and
/// container CPU sets narrow, rather than all of the machine's. At least 1.
unsigned usableProcessors();

}  // namespace ostrel
