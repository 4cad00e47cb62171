// PLACEHOLDER: the world operations the main loop and the session flow call,
// until the world modules exist. Each is named as the world code names it.
#pragma once

#include <string>

void partystep();
void npcstep();
void usenpc(int source);            // 0 use key
void drawheroes(int page);
void drawnpcs(int page);
void updatecamera();
void loadherosprites();
void loadnpcsprites();
void refreshnpcvisibility();
void forcedismount();
bool textboxshowing();              // the text box counter is above 0
int textboxcounter();
void closetextbox();
void drawtextbox(int page);
void choosetextboxanswer(int answer);
void hidetextbox();
void loadtagtables();
void updateherotags();
void updateitemtags();
void stopallscripts();
bool riding();
void interpolatetrail();
void keepvehicleheight();          // heroes at the vehicle's height and speed
void clearnpcinuse();                      // vehiclestate 0 non-zero
// Map loading.
void loadmapheader(int map);
void loadtilemap(int map);
void loadpassmap(int map);
void loadnpcdefs(int map);
void loadnpclocations(int map);
void loaddoors(int map);
std::string mapname(int map);
void animatetiles();
void setanimfrompatterns();
void closefoemap();
bool openfoemap(int map);

// Drawing the map (gfx), and the script engine's debugging aids and key-press trigger.
#include <cstdint>
void setmapdata(int32_t* tiles, int32_t* pass, int top, int bottom);
void drawmap(int x, int y, int layer, int overhead, int page, bool transparent);
std::string callchaintext(int depth);
void drawtagdebugger(int page);
void drawscriptdebug(int mode, int page);
void keypressscript(int id);
void vehiclemainloopstep();
