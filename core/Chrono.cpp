#include "Chrono.h"
