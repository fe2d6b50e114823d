#pragma once

#include <cstdio>
#include <string_view>

#include "output/console.h"

namespace ostrel {

/// Writes lines to a standard stream (stdout or stderr) as bytes, with no text-mode
/// translation. A stream that cannot be written, such as a closed pipe, is let go silently.
class StandardStreamSink final : public LineSink {
 public:
  /// Lines on standard output end with CR LF, as the messages always have, for the scripts that
  /// read them; lines on any other stream, standard error, with the platform's line end (CR LF on
  /// Windows, LF elsewhere), for the pagers and journals that show them.
  explicit StandardStreamSink(std::FILE* stream);
  ~StandardStreamSink() override;
  void writeLine(std::string_view text) override;
  void flush() override;

 private:
  std::FILE* stream_;
  std::string_view lineEnd_;
};

/// Lets a closed standard output or a file-size limit fail a write instead of ending the run.
void keepRunningOnSignals();

}  // namespace ostrel
