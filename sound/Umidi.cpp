#include "Umidi.h"
