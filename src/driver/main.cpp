#include <new>

#include "driver/clock.h"
#include "driver/run.h"
#include "driver/stdout_sink.h"
#include "entries/countdown_entry.h"
#include "entries/period_entry.h"

int main(int argc, char**) {
  ostrel::StdoutSink messages;
  try {
    return ostrel::runOstrel(argc - 1, ostrel::readLocalClock,
                             {ostrel::parseCountdownLine, ostrel::parsePeriodLine}, messages);
  } catch (const std::bad_alloc&) {
    // The collections report their own shortage; this catches the rest, such as a message
    // while the control files are read. The writer allocates nothing once it has begun.
    messages.writeLine(ostrel::kOutOfMemoryMessage);
    return ostrel::kOutOfMemoryStatus;
  }
}
