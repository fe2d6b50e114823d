#pragma once

#include "support/short_text_operations.h"

namespace ostrel::testing {

/// The macro expansion done literally, step by step with the text operations: upper-case the name
/// and a search copy of the template, then replace one occurrence at a time, cutting the
/// searched part off the front of the search copy and working out where the next occurrence
/// lies in the template from the value's length.
inline void expandMacroStepByStep(ShortText& pattern, const ShortText& name,
                                  const ShortText& value) {
  // Step 1: the upper-cased name and search copy; both lengths hold for the whole call.
  const ShortText upperName = upperCaseAscii(name);
  ShortText search = upperCaseAscii(pattern);
  const int nameLength = upperName.length();
  const int valueLength = value.length();
  // Step 2: the first occurrence, at the same place in the template and in the copy.
  int position = findText(upperName, search);
  if (position == 0)
    return;
  int found = position;
  for (;;) {
    deleteSlice(pattern, position, nameLength);      // step 3
    insertText(value, pattern, position);            // step 4
    deleteSlice(search, 1, found + nameLength - 1);  // step 5
    found = findText(upperName, search);             // step 6
    if (found == 0)
      return;
    position = position + valueLength + found - 1;  // step 7
  }
}

}  // namespace ostrel::testing
