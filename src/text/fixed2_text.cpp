#include "text/fixed2_text.h"
