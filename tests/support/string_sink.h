#pragma once

#include <string>
#include <string_view>

#include "output/console.h"

namespace ostrel::testing {

/// Keeps every line written, CR LF included.
class StringSink final : public LineSink {
 public:
  void writeLine(std::string_view text) override {
    written_.append(text);
    written_.append("\r\n");
  }
  const std::string& written() const { return written_; }

 private:
  std::string written_;
};

}  // namespace ostrel::testing
