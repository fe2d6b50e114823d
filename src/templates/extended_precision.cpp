#include "templates/extended_precision.h"
