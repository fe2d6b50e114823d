#pragma once

#include <string_view>

#include "output/console.h"

namespace ostrel {

/// Where the preview prints: bytes for standard output as they stand, the run's notes for
/// standard error as ostrel writes them, and its own complaints about the command line.
class PreviewOutput {
 public:
  virtual ~PreviewOutput() = default;
  virtual void print(std::string_view bytes) = 0;
  /// Written after all that was printed before it.
  virtual void note(const Note& note) = 0;
  /// One line for standard error, without its line end.
  virtual void complain(std::string_view line) = 0;
};

}  // namespace ostrel
