#include "calendar/period_bounds.h"
