#pragma once

#include <string>
#include <string_view>

namespace ostrel {

/// Where the run's console lines go: standard output in the program, a string in tests.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  /// Writes `text` followed by CR LF.
  virtual void writeLine(std::string_view text) = 0;
};

/// Keeps every line written, CR LF included, for tests and tools.
class StringSink : public MessageSink {
 public:
  void writeLine(std::string_view text) override {
    written_.append(text);
    written_.append("\r\n");
  }
  const std::string& written() const { return written_; }

 private:
  std::string written_;
};

}  // namespace ostrel
