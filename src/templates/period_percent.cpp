#include "templates/period_percent.h"
