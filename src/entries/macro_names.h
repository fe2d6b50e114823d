#pragma once

#include <iterator>

#include "templates/macro_name_set.h"
#include "text/short_text.h"

namespace ostrel::macros {

// The count macros both entry kinds fill.
inline const ShortText daysPast("%DPAST");
inline const ShortText daysRemaining("%DREMAIN");
inline const ShortText hoursPast("%HPAST");
inline const ShortText hoursRemaining("%HREMAIN");
inline const ShortText monthsPast("%MPAST");
inline const ShortText monthsRemaining("%MREMAIN");

// The unit words of countdown entries.
inline const ShortText dayWord("%DTOKEN");
inline const ShortText hourWord("%HTOKEN");
inline const ShortText monthWord("%MTOKEN");

// What period entries fill besides the counts.
inline const ShortText percent("%PERCENTS");
inline const ShortText filledBar("%PROGRESS1");
inline const ShortText markedBar("%PROGRESS2");
inline const ShortText hoursPastWord("%HPTOKEN");
inline const ShortText hoursRemainingWord("%HRTOKEN");
inline const ShortText daysPastWord("%DPTOKEN");
inline const ShortText daysRemainingWord("%DRTOKEN");
inline const ShortText monthsPastWord("%MPTOKEN");
inline const ShortText monthsRemainingWord("%MRTOKEN");

// Filled last by both kinds: a template cannot hold the double quote itself.
inline const ShortText quote("%QUOTE");
inline const ShortText doubleQuote("\"");

// Every name each kind fills, in sets that one walk over a template asks for all of them. A
// scan is asked by a name's place in its set: these orders are those of the lists below.
namespace countdownIndex {
enum : int {
  daysPast,
  daysRemaining,
  dayWord,
  hoursPast,
  hoursRemaining,
  hourWord,
  monthsPast,
  monthsRemaining,
  monthWord,
  quote,
  count
};
}  // namespace countdownIndex
inline const ShortText* const countdownNameList[] = {
    &daysPast, &daysRemaining, &dayWord,         &hoursPast, &hoursRemaining,
    &hourWord, &monthsPast,    &monthsRemaining, &monthWord, &quote};
static_assert(std::size(countdownNameList) == countdownIndex::count);
inline const MacroNameSet countdownNames(countdownNameList);

namespace periodIndex {
enum : int {
  percent,
  filledBar,
  markedBar,
  hoursPast,
  hoursPastWord,
  hoursRemaining,
  hoursRemainingWord,
  daysPast,
  daysPastWord,
  daysRemaining,
  daysRemainingWord,
  monthsPast,
  monthsPastWord,
  monthsRemaining,
  monthsRemainingWord,
  quote,
  count
};
}  // namespace periodIndex
inline const ShortText* const periodNameList[] = {
    &percent,        &filledBar,       &markedBar,           &hoursPast,
    &hoursPastWord,  &hoursRemaining,  &hoursRemainingWord,  &daysPast,
    &daysPastWord,   &daysRemaining,   &daysRemainingWord,   &monthsPast,
    &monthsPastWord, &monthsRemaining, &monthsRemainingWord, &quote};
static_assert(std::size(periodNameList) == periodIndex::count);
inline const MacroNameSet periodNames(periodNameList);

}  // namespace ostrel::macros
