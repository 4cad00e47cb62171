// Screens that the world's script commands open. They live in the folders
// above the world, which set these at start-up; null until then (the
// command then does nothing and says so in the debug log).
#pragma once

// The naming screen for the hero in a roster slot.
extern void (*openrenamescreen)(int slot);
