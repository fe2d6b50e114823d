#pragma once

// The unit words as the code page 866 bytes that output files must hold, written out here
// rather than taken from the program, so that a wrong byte there shows. Macros, so that they
// join string literals.
#define DAY_ONE "\xA4\xA5\xAD\xEC"
#define DAY_FEW "\xA4\xAD\xEF"
#define DAY_MANY "\xA4\xAD\xA5\xA9"
#define HOUR_ONE "\xE7\xA0\xE1"
#define HOUR_FEW "\xE7\xA0\xE1\xA0"
#define HOUR_MANY "\xE7\xA0\xE1\xAE\xA2"
#define MONTH_ONE "\xAC\xA5\xE1\xEF\xE6"
#define MONTH_FEW "\xAC\xA5\xE1\xEF\xE6\xA0"
#define MONTH_MANY "\xAC\xA5\xE1\xEF\xE6\xA5\xA2"
