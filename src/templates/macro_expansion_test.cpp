#include "templates/macro_expansion.h"

#include <gtest/gtest.h>
