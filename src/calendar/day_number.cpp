#include "calendar/day_number.h"
