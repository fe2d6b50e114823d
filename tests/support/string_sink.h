#pragma once

#include <string>
#include <string_view>

#include "output/console.h"

namespace ostrel::testing {

/// Keeps every line written, each with the line end of the stream it stands for: CR LF for
/// standard output, LF for standard error, as on Linux. The sinks of the program itself, which
/// end standard error as the platform does, are tested through the shipped binary.
class StringSink final : public LineSink {
 public:
  explicit StringSink(std::string_view lineEnd) : lineEnd_(lineEnd) {}
  void writeLine(std::string_view text) override {
    written_.append(text);
    written_.append(lineEnd_);
  }
  const std::string& written() const { return written_; }

 private:
  std::string_view lineEnd_;
  std::string written_;
};

inline constexpr std::string_view kMessageLineEnd = "\r\n";
inline constexpr std::string_view kReasonLineEnd = "\n";

}  // namespace ostrel::testing
