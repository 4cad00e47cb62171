// PLACEHOLDER: replaced by the real exit routine.
#include "core/exit.h"

void exitprogram(bool, int code) { throw ProgramExit{code}; }
