#include "templates/period_percent.h"

#include <gtest/gtest.h>
