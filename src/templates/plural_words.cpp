#include "templates/plural_words.h"
