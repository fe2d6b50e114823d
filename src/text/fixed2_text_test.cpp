#include "text/fixed2_text.h"

#include <gtest/gtest.h>
