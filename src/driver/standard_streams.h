#pragma once

#include <cstdio>

#include "output/console.h"

namespace ostrel {

/// Writes lines to a standard stream (stdout or stderr) as bytes, with no text-mode
/// translation. A stream that cannot be written, such as a closed pipe, is let go silently.
class StandardStreamSink final : public LineSink {
 public:
  explicit StandardStreamSink(std::FILE* stream);
  ~StandardStreamSink() override;
  void writeLine(std::string_view text) override;
  void flush() override;

 private:
  std::FILE* stream_;
};

/// Lets a closed standard output or a file-size limit fail a write instead of ending the run.
void keepRunningOnSignals();

}  // namespace ostrel
