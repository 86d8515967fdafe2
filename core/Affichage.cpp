#include "Affichage.h"
