#include "templates/progress_bar.h"
