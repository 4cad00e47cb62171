// PLACEHOLDER: the session flow until the title screen and main loop exist.
#include "core/sessionflow.h"
#include "core/exit.h"

void sessionloop() { exitprogram(false, 0); }
