#pragma once
// Tells the script engine how to ask the world about text boxes, NPCs and the
// camera. The main loop installs these before its first frame.
void installworldscripthooks();
// Instance index (0..299) for an NPC reference as scripts give it: -1 - n for
// instance n, or a definition number 0..35 for its first visible instance;
// -1 none.
int npcreference(int ref);
