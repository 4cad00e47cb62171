// PLACEHOLDER: replaced by the real start-up.
#include "core/startup.h"
#include "core/exit.h"

int veldantemain(int, char**)
{
    try {
        exitprogram(false, 0);
    } catch (const ProgramExit& e) {
        return e.code;
    }
}
