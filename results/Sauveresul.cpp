#include "Sauveresul.h"
