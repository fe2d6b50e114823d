#pragma once

#include <string_view>

namespace ostrel {

/// Where lines of the run go, one at a time; the sink ends each as its stream's lines end.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void writeLine(std::string_view text) = 0;
  virtual void flush() {}
};

/// Standard output for the messages, standard error for the reasons and warnings that help a
/// person. A reason is written right after its message and both are flushed, so that a
/// terminal or `2>&1` shows each reason under its message.
class Console {
 public:
  Console(LineSink& messages, LineSink& reasons) : messages_(messages), reasons_(reasons) {}

  void message(std::string_view text) { messages_.writeLine(text); }
  void report(std::string_view message, std::string_view reason) {
    messages_.writeLine(message);
    messages_.flush();
    if (!reason.empty()) {
      reasons_.writeLine(reason);
      reasons_.flush();
    }
  }
  void warn(std::string_view warning) {
    reasons_.writeLine(warning);
    reasons_.flush();
  }

 private:
  LineSink& messages_;
  LineSink& reasons_;
};

}  // namespace ostrel
