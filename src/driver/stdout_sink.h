#pragma once

#include "output/message_sink.h"

namespace ostrel {

/// Writes the run's lines to standard output as bytes, with no text-mode translation.
class StdoutSink : public MessageSink {
 public:
  StdoutSink();
  ~StdoutSink() override;
  void writeLine(std::string_view text) override;
};

}  // namespace ostrel
