#include "Serie.h"
