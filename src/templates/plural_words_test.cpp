#include "templates/plural_words.h"

#include <gtest/gtest.h>
