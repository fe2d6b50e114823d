#include "calendar/date_field.h"

#include <gtest/gtest.h>
