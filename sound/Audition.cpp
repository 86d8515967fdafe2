#include "Audition.h"
