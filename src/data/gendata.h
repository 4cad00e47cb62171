// General data: the ".gen" lump, 7-byte header then up to 199 words.
#pragma once

// Loads gen from the game's ".gen" lump (fatal-error screen when missing).
void loadgeneraldata();
// Copies ".dt1" to "dt1.tmp" and ".for" to "for.tmp" in the working directory.
void copyworkingrecords();
