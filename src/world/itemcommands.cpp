// The item commands: getting, deleting and counting items in the inventory.
#include "script/scriptcore.h"
#include "world/inventory.h"

namespace {

bool itemcommands(int32_t id)
{
    const int32_t a = commandargs[0];
    switch (id) {
    case cmd::getitem: if (commandarg(1, 1) >= 1) additem(a, commandargs[1]); return true;
    case cmd::deleteitem: if (commandarg(1, 1) >= 1) removeitem(a, commandargs[1]); return true;
    case cmd::inventory: resultregister = countitem(a); return true;
    default: return false;
    }
}

CommandGroup reg(20, itemcommands);

} // namespace
