#include "text/integer_text.h"

#include <gtest/gtest.h>
