#include "templates/progress_bar.h"

#include <gtest/gtest.h>
