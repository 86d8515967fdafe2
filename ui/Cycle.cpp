// The question cycle: ask, answer, give up, replay.
#include "TForm1.h"
