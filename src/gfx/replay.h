// Input logs (--record, --replay) and --shot: a run's keys, one line per frame
// at which the set of held keys changes, and screenshots at chosen frames.
#pragma once

#include "state/runopts.h"

#include <array>
#include <string>
#include <vector>

struct InputLogLine {
    long frame = 0;
    std::vector<int> keys;   // scancodes held from this frame on
};

// Parses a whole log. False, with "line N: problem" in *why, when malformed.
bool parseinputlog(const std::string& text, std::vector<InputLogLine>& out, std::string* why);
std::string formatinputlogline(const InputLogLine& line);
constexpr const char* inputlogheader = "veldante input log 1";

// A scancode's name in logs ("up", "f12", "a"), or its number.
std::string keyname(int scancode);
// A name or number -> scancode 1-127; 0 when unknown.
int keybyname(const std::string& name);

// Opens --replay and --record and registers the --shot observers (once).
// A malformed or unreadable log ends the program with one line and status 1.
void startinputlog();
// Same, but returning the problem instead of ending the program.
bool startinputlog(std::string* why);
// Forgets every log and shot (tests).
void stopinputlog();
// The --shot requests whose frame the run never finished (a frame at or past
// --frames, or a run that ended sooner), in the order given.
std::vector<ShotRequest> shotsnottaken();
void forgetshotstaken();   // tests

// True when keys come by frames (headless, recording or replaying) rather
// than from events as they arrive.
bool inputbyframes();
// The held keys for the current frame (fixed at the first call in a frame).
void inputlogframe(std::array<bool, 128>& held);
// A key going down or up, for the recorder.
void inputlognotekey(int scancode, bool down);
