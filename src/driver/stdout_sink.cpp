#include "driver/stdout_sink.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace ostrel {

StdoutSink::StdoutSink() {
#ifdef _WIN32
  // Text mode would turn each LF into CR LF and the CR LF lines into CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

StdoutSink::~StdoutSink() {
  std::fflush(stdout);
}

void StdoutSink::writeLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

}  // namespace ostrel
