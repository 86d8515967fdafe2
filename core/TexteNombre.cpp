#include "TexteNombre.h"
