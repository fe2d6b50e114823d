#pragma once

#include <optional>
#include <string_view>

namespace ostrel::fuzz {

// The fields of the two kinds of control line, cut here with plain string_view operations as
// the line formats read, independently of the handlers' own cutting.

struct CountdownFields {
  std::string_view pattern;
  std::string_view dateText;
  std::string_view fileName;  // spaces at both ends removed
};

/// "template" ignored,D/M/Y,file name; nullopt where the handler must refuse for the syntax.
std::optional<CountdownFields> cutCountdownFields(std::string_view line);

struct PeriodFields {
  std::string_view pattern;
  unsigned char baseGlyph;  // 0 when the line ends first; it is then refused anyway
  unsigned char markGlyph;
  std::string_view widthText;  // spaces at both ends removed
  std::string_view startText;
  std::string_view endText;
  std::string_view fileName;
};

/// "template" ignored "bm" ignored,width,D/M/Y,D/M/Y,file name; nullopt where the syntax fails.
std::optional<PeriodFields> cutPeriodFields(std::string_view line);

}  // namespace ostrel::fuzz
