#include "text/integer_field.h"

#include <gtest/gtest.h>
