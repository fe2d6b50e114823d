#pragma once

#include <array>
#include <cstddef>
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
// scan is asked by a name's place in its set, and the names are filled in the order of the set:
// each table below lists them in the order of its enum, which the static_asserts check.
struct NamePlace {
  int index;
  const ShortText* name;
};

// Whether row i of `places` is the name of index i.
template <std::size_t N>
constexpr bool inEnumOrder(const NamePlace (&places)[N]) {
  for (std::size_t row = 0; row < N; ++row) {
    if (places[row].index != static_cast<int>(row))
      return false;
  }
  return true;
}

template <std::size_t N>
constexpr std::array<const ShortText*, N> namesOf(const NamePlace (&places)[N]) {
  std::array<const ShortText*, N> names{};
  for (std::size_t row = 0; row < N; ++row)
    names[row] = places[row].name;
  return names;
}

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
inline constexpr NamePlace countdownPlaces[] = {
    {countdownIndex::daysPast, &daysPast},
    {countdownIndex::daysRemaining, &daysRemaining},
    {countdownIndex::dayWord, &dayWord},
    {countdownIndex::hoursPast, &hoursPast},
    {countdownIndex::hoursRemaining, &hoursRemaining},
    {countdownIndex::hourWord, &hourWord},
    {countdownIndex::monthsPast, &monthsPast},
    {countdownIndex::monthsRemaining, &monthsRemaining},
    {countdownIndex::monthWord, &monthWord},
    {countdownIndex::quote, &quote},
};
static_assert(std::size(countdownPlaces) == countdownIndex::count);
static_assert(inEnumOrder(countdownPlaces));
inline constexpr std::array<const ShortText*, countdownIndex::count> countdownNameList =
    namesOf(countdownPlaces);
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
inline constexpr NamePlace periodPlaces[] = {
    {periodIndex::percent, &percent},
    {periodIndex::filledBar, &filledBar},
    {periodIndex::markedBar, &markedBar},
    {periodIndex::hoursPast, &hoursPast},
    {periodIndex::hoursPastWord, &hoursPastWord},
    {periodIndex::hoursRemaining, &hoursRemaining},
    {periodIndex::hoursRemainingWord, &hoursRemainingWord},
    {periodIndex::daysPast, &daysPast},
    {periodIndex::daysPastWord, &daysPastWord},
    {periodIndex::daysRemaining, &daysRemaining},
    {periodIndex::daysRemainingWord, &daysRemainingWord},
    {periodIndex::monthsPast, &monthsPast},
    {periodIndex::monthsPastWord, &monthsPastWord},
    {periodIndex::monthsRemaining, &monthsRemaining},
    {periodIndex::monthsRemainingWord, &monthsRemainingWord},
    {periodIndex::quote, &quote},
};
static_assert(std::size(periodPlaces) == periodIndex::count);
static_assert(inEnumOrder(periodPlaces));
inline constexpr std::array<const ShortText*, periodIndex::count> periodNameList =
    namesOf(periodPlaces);
inline const MacroNameSet periodNames(periodNameList);

}  // namespace ostrel::macros
