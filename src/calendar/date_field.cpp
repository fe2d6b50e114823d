#include "calendar/date_field.h"
