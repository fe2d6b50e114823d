#include "calendar/day_number.h"

#include <gtest/gtest.h>
