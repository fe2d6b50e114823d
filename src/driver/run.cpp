#include "driver/run.h"

#include <string>

#include "driver/control_file_reader.h"
#include "driver/version.h"
#include "output/output_writer.h"

namespace ostrel {
namespace {

// How one control file is read and how its troubles are reported.
struct ControlFile {
  const char* fileName;
  EntryHandler handler;
  const char* refusalText;
  std::uint8_t refusalFlag;
  std::uint8_t openFailureValue;
};

void reportOpenFailure(const ControlFile& control, MessageSink& messages) {
  messages.writeLine(std::string("Can't open ") + control.fileName + ".");
}

void reportRefusal(const ControlFile& control, std::uint64_t lineNumber, MessageSink& messages) {
  messages.writeLine(control.refusalText + std::to_string(lineNumber) + " in " + control.fileName +
                     ".");
}

// Hands every line that is neither empty nor a comment to the handler; returns the ErrorLevel
// bits this file adds. Stops early when the collections run out of memory.
std::uint8_t readControlFile(const ControlFile& control, const ClockReading& clock,
                             OutputCollections& output, MessageSink& messages) {
  ControlFileReader reader;
  if (!reader.open(control.fileName)) {
    reportOpenFailure(control, messages);
    return control.openFailureValue;
  }
  std::uint8_t errorBits = 0;
  std::uint64_t lineNumber = 0;  // wide enough never to wrap
  ShortText line;
  ControlFileReader::Result result;
  while ((result = reader.next(line)) == ControlFileReader::Result::line) {
    ++lineNumber;
    if (line.empty() || line.at(1) == ';')
      continue;
    bool accepted = control.handler(line, clock, output);
    if (output.outOfMemory)
      return errorBits;
    if (accepted)
      continue;
    reportRefusal(control, lineNumber, messages);
    errorBits |= control.refusalFlag;
  }
  // A file that opened but cannot be read through (a directory, a read error) counts as one
  // that cannot be opened; what was handled before stays.
  if (result == ControlFileReader::Result::failed) {
    reportOpenFailure(control, messages);
    errorBits |= control.openFailureValue;
  }
  return errorBits;
}

}  // namespace

int runOstrel(int argumentCount, const std::function<ClockReading()>& readClock,
              const EntryHandlers& handlers, MessageSink& messages, std::size_t memoryLimit) {
  messages.writeLine(std::string("Ostrel v") + kVersion);
  messages.writeLine("");
  if (argumentCount > 0) {
    messages.writeLine("No command line parameters needed. See configuration.");
    return 1;
  }
  const ClockReading clock = readClock();
  const ControlFile controlFiles[] = {
      {"dates.ctl", handlers.countdown, "Wrong format or date at line ", 2, 8},
      {"periods.ctl", handlers.period, "Wrong format or period at line ", 4, 16},
  };
  OutputCollections output(memoryLimit);
  std::uint8_t errorLevel = 0;
  for (const ControlFile& control : controlFiles) {
    errorLevel |= readControlFile(control, clock, output, messages);
    if (output.outOfMemory)
      break;
  }
  if (output.outOfMemory || !writeOutputFiles(output, messages)) {
    messages.writeLine(kOutOfMemoryMessage);
    return kOutOfMemoryStatus;
  }
  return errorLevel;
}

}  // namespace ostrel
