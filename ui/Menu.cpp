// The settings menu, the exit button and the results line they write.
#include "TForm1.h"
