// The item commands: getting, deleting and counting items in the inventory.
#include "script/scriptcore.h"
#include "util/debuglog.h"
#include "world/inventory.h"

#include <string>

namespace {

bool itemcommands(int32_t id)
{
    const int32_t a = commandargs[0];
    switch (id) {
    case cmd::getitem:
    case cmd::deleteitem: {
        // A left-out count is one item.
        const int32_t count = commandarg(1, 1);
        if (count < 1) {
            debuglog(std::string(id == cmd::getitem ? "getitem" : "deleteitem") + ": count " + std::to_string(count) +
                     " out of range");
        } else if (id == cmd::getitem) {
            additem(a, count);
        } else {
            removeitem(a, count);
        }
        return true;
    }
    case cmd::inventory: resultregister = countitem(a); return true;
    default: return false;
    }
}

CommandGroup reg(20, itemcommands);

} // namespace
