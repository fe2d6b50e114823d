#include "driver/standard_streams.h"

#include <csignal>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace ostrel {
namespace {

#ifdef _WIN32
constexpr std::string_view kPlatformLineEnd = "\r\n";
#else
constexpr std::string_view kPlatformLineEnd = "\n";
#endif

}  // namespace

StandardStreamSink::StandardStreamSink(std::FILE* stream)
    : stream_(stream), lineEnd_(stream == stdout ? "\r\n" : kPlatformLineEnd) {
#ifdef _WIN32
  // Text mode would turn each LF into CR LF and the CR LF lines into CR CR LF.
  _setmode(_fileno(stream_), _O_BINARY);
#endif
}

StandardStreamSink::~StandardStreamSink() {
  std::fflush(stream_);
}

void StandardStreamSink::writeLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fwrite(lineEnd_.data(), 1, lineEnd_.size(), stream_);
}

void StandardStreamSink::flush() {
  std::fflush(stream_);
}

void keepRunningOnSignals() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace ostrel
