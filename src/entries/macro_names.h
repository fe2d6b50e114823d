#pragma once

#include <string_view>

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

// Every name each kind fills, for telling a misspelt name.
inline const std::string_view countdownNames[] = {
    daysPast.view(),       daysRemaining.view(), dayWord.view(),    hoursPast.view(),
    hoursRemaining.view(), hourWord.view(),      monthsPast.view(), monthsRemaining.view(),
    monthWord.view(),      quote.view()};
inline const std::string_view periodNames[] = {
    percent.view(),        filledBar.view(),       markedBar.view(),           hoursPast.view(),
    hoursPastWord.view(),  hoursRemaining.view(),  hoursRemainingWord.view(),  daysPast.view(),
    daysPastWord.view(),   daysRemaining.view(),   daysRemainingWord.view(),   monthsPast.view(),
    monthsPastWord.view(), monthsRemaining.view(), monthsRemainingWord.view(), quote.view()};

}  // namespace ostrel::macros
