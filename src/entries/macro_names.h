#pragma once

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

}  // namespace ostrel::macros
