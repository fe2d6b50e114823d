#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/standard_streams.h"
#include "output/console.h"
#include "preview/preview_output.h"

namespace ostrel {

/// The preview's standard output, as bytes, and its standard error, where the run's notes go
/// as ostrel writes them. On Windows the console is set to show UTF-8 while it lives.
class StandardPreviewOutput final : public PreviewOutput {
 public:
  StandardPreviewOutput();
  ~StandardPreviewOutput() override;
  void print(std::string_view bytes) override;
  void note(const Note& note) override;
  void complain(std::string_view line) override;

 private:
  StandardStreamSink errors_;
  NoteLines notes_;
#ifdef _WIN32
  unsigned consoleCodePage_ = 0;  // to give back; 0 where there is no console
#endif
};

/// Makes `folder` the current folder of the process; the system's reason when it cannot.
std::optional<std::string> enterFolder(const std::string& folder);

}  // namespace ostrel
