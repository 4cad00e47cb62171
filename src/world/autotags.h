// Tags the engine keeps up to date by itself from the party and the items.
#pragma once

void loadtagtables();
void updateherotags();
void updateitemtags();
