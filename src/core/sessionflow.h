// The title / new or loaded game / main loop cycle, entered from start-up.
#pragma once

// Runs sessions until the program ends (never returns normally: it ends
// through exitprogram or restarts start-up, see core/startup.h).
void sessionloop();
