// Shared between the SDL window and the SDL event pump; nothing outside
// platform/ includes this.
#pragma once

namespace platform {
bool sdlactive();          // a real SDL window is open
void addwheel(int dy);     // wheel motion collected by the event pump
void reshow();             // the window was exposed: show the last picture again
}
