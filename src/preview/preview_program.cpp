/*
 * Carries the preview from the arguments to the exit status. runPreview parses the options,
 * answers --help and --version, enters the folder, settles the first day and checks the range;
 * only then does runDays preview the days in order and print each as JSON or text. The clock, the
 * folder, the files and the output are all reached through PreviewWorld. Wrong arguments, a folder
 * that cannot be entered and a range that is too long all end in wrongUsage.
 */
#include "preview/preview_program.h"

#include "calendar/day_number.h"
#include "driver/run.h"
#include "driver/version.h"
#include "preview/json_printer.h"
#include "preview/preview_day.h"
#include "preview/preview_file_system.h"
#include "preview/preview_options.h"
#include "preview/text_printer.h"

namespace ostrel {
namespace {

constexpr int kUsageStatus = 1;  // ostrel's own status for arguments, which no run gives

int wrongUsage(const PreviewWorld& world, std::string_view problem) {
  world.output.complain("ostrel-preview: " + std::string(problem));
  world.output.complain("Try 'ostrel-preview --help' for more information.");
  return kUsageStatus;
}

// The first day and the hour, from the options or, where they are silent, the local clock.
ClockReading firstDay(const PreviewOptions& options, const PreviewWorld& world) {
  ClockReading now{};
  // The clock is read once at most, so a date and an hour taken from it belong to the same moment.
  // With both options given it is not read at all.
  if (!options.date || !options.hour)
    now = world.readClock();
  // Keeps the hour already in `now`: the clock's, or 0 when the clock was not read, in which case
  // the next step replaces it.
  if (options.date)
    now = {options.date->year, options.date->month, options.date->day, now.hour};
  if (options.hour)
    now.hour = *options.hour;
  return now;
}

// Whether the days asked for end by 31 December 9999, the last day written YYYY-MM-DD.
bool fitsTheCalendar(const ClockReading& first, std::uint32_t days) {
  // The sum is made in 64 bits because `days` may be as large as 4294967295. The first day counts
  // as one of them, hence the minus 1: from 9999-12-31 one day fits and two do not.
  std::int64_t last = std::int64_t{dayNumber(first.year, first.month, first.day)} + days - 1;
  return last <= dayNumber(9999, 12, 31);
}

int runDays(const PreviewOptions& options, const ClockReading& first, const PreviewWorld& world) {
  // One file system serves all the days, since it remembers what each day wrote; a new one for
  // each day would start again from the disk. Old texts are kept only for --changes, which shows
  // them.
  PreviewFileSystem files(world.files, options.changesOnly);
  TextChoices choices{options.form == PreviewForm::raw, options.changesOnly, options.days > 1};
  int status = 0;
  for (std::uint32_t index = 0; index < options.days; ++index) {
    // Counted from the first day each time, so the hour asked for holds for the whole range.
    DayPreview day = previewDay(dayAfter(first, index), files, world.runOptions);
    if (options.form == PreviewForm::json)
      world.output.print(jsonOfDay(day, options.changesOnly));
    else
      printDayText(day, index, choices, world.output);
    // Once memory has run out, the days after are not tried.
    if (day.status == kOutOfMemoryStatus)
      return kOutOfMemoryStatus;
    // The bits of all the days are joined, so a day that ends with 64 followed by one that ends
    // with 0 still gives 64.
    status |= day.status;
  }
  return status;
}

// The usage and options, for --help.
std::string previewHelp() {
  // This text repeats rules that the code keeps elsewhere, such as the option names in kOptions,
  // the limits in applyValue and kUsageStatus, so a change there must be made here too.
  return "Usage: ostrel-preview [--date YYYY-MM-DD] [--hour H] [--days N] [--changes]\n"
         "                      [--raw | --json] [FOLDER]\n"
         "Shows what a run of ostrel in FOLDER (the current folder by default) would write on a\n"
         "day and at an hour of your choice, and what it would print, without writing a file.\n"
         "\n"
         "  --date YYYY-MM-DD  the day of the run (by default today)\n"
         "  --hour H           the hour of the run, 0 to 23 (by default this hour)\n"
         "  --days N           N days from the date, at that hour, each on the files as the\n"
         "                     day before would leave them; shows the files that change\n"
         "  --changes          only the files that would change, with their old and new text\n"
         "  --raw              the bytes as they would be written (code page 866, CR LF)\n"
         "  --json             one line of JSON a day\n"
         "  --help             print this help and exit\n"
         "  --version          print the version and exit\n"
         "\n"
         "Each file is shown under a heading that tells whether the run would create it,\n"
         "change it, leave it as it is or fail to write it, in UTF-8; then come the messages\n"
         "of the run, and on standard error its reasons and warnings. The exit status is the\n"
         "one ostrel would end with (with --days, that of all the days together); 1 for wrong\n"
         "usage. See 'man ostrel-preview'.\n";
}

}  // namespace

int runPreview(const std::vector<std::string_view>& arguments, const PreviewWorld& world) {
  ParsedOptions parsed = parsePreviewOptions(arguments);
  if (!parsed.options)
    return wrongUsage(world, parsed.error);
  const PreviewOptions& options = *parsed.options;
  // Answered before the folder is entered, so "FOLDER --help" works even if that folder does not
  // exist.
  if (options.help) {
    world.output.print(previewHelp());
    return 0;
  }
  if (options.version) {
    world.output.print(std::string("ostrel-preview (Ostrel) ") + kVersion + "\n");
    return 0;
  }
  if (options.folder) {
    // enterFolder returns a reason only when it fails; an empty result means the run goes on.
    if (std::optional<std::string> reason = world.enterFolder(*options.folder))
      return wrongUsage(world, "cannot enter the folder '" + *options.folder + "': " + *reason);
  }
  const ClockReading first = firstDay(options, world);
  // Checked before the first day is previewed, so a range that is too long prints no days at all.
  if (!fitsTheCalendar(first, options.days))
    return wrongUsage(world, std::to_string(options.days) + " days from " + isoDate(first) +
                                 " run past 9999-12-31");
  return runDays(options, first, world);
}

}  // namespace ostrel
