#include "preview/standard_output.h"

#include <cerrno>
#include <cstdio>

#include "files/file_system.h"

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ostrel {

StandardPreviewOutput::StandardPreviewOutput() : errors_(stderr), notes_(errors_) {
#ifdef _WIN32
  // Text mode would turn each LF into CR LF, and the raw bytes into others.
  _setmode(_fileno(stdout), _O_BINARY);
  // The console shows the text as UTF-8 while the preview runs; the code page is the
  // console's, shared with the shell, so it is given back at the end.
  consoleCodePage_ = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
#endif
}

StandardPreviewOutput::~StandardPreviewOutput() {
  std::fflush(stdout);
#ifdef _WIN32
  if (consoleCodePage_ != 0)
    SetConsoleOutputCP(consoleCodePage_);
#endif
}

void StandardPreviewOutput::print(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void StandardPreviewOutput::note(const Note& note) {
  std::fflush(stdout);  // so that a terminal shows each note under its message
  notes_.writeNote(note);
  notes_.flush();
}

void StandardPreviewOutput::complain(std::string_view line) {
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::optional<std::string> enterFolder(const std::string& folder) {
#ifdef _WIN32
  if (_chdir(folder.c_str()) == 0)
    return std::nullopt;
#else
  if (::chdir(folder.c_str()) == 0)
    return std::nullopt;
#endif
  return std::string(systemReason(errno));
}

}  // namespace ostrel
