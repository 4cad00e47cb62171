// PLACEHOLDER: world operations until the world modules exist.
#include <string>
#include "core/worldcalls.h"

void partystep() {}
void npcstep() {}
void usenpc(int) {}
void drawheroes(int) {}
void drawnpcs(int) {}
void updatecamera() {}
void loadherosprites() {}
void loadnpcsprites() {}
void refreshnpcvisibility() {}
void forcedismount() {}
bool textboxshowing() { return false; }
int textboxcounter() { return 0; }
void closetextbox() {}
void drawtextbox(int) {}
void choosetextboxanswer(int) {}
void hidetextbox() {}
void loadtagtables() {}
void updateherotags() {}
void updateitemtags() {}
void stopallscripts() {}
bool riding() { return false; }
void loadmapheader(int) {}
void loadtilemap(int) {}
void loadpassmap(int) {}
void loadnpcdefs(int) {}
void loadnpclocations(int) {}
void loaddoors(int) {}
std::string mapname(int) { return {}; }
void animatetiles() {}
void setanimfrompatterns() {}
void closefoemap() {}
// The one answer here that is not false, zero or empty: callers are told that the map opened,
// although nothing was.
bool openfoemap(int) { return true; }
void interpolatetrail() {}
void keepvehicleheight() {}
void clearnpcinuse() {}
void setmapdata(int32_t*, int32_t*, int, int) {}
void drawmap(int, int, int, int, int, bool) {}
std::string callchaintext(int) { return {}; }
void drawtagdebugger(int) {}
void drawscriptdebug(int, int) {}
void keypressscript(int) {}
void vehiclemainloopstep() {}
