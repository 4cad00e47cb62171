// PLACEHOLDER: script engine entry points until the interpreter exists.
#include "script/scriptengine.h"

void setupscriptstacks() {}
void releasescriptstacks() {}
void resetscriptcache() {}
bool startscript(int, const char*, std::initializer_list<int>) { return false; }
void interpretscripts() {}
