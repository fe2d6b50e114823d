#include "calendar/period_bounds.h"

#include <gtest/gtest.h>
