#include "templates/macro_expansion.h"
