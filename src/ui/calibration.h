// The joystick calibration screen: the centre, the four thresholds and the
// use button, then joyset.ini is written. Escape leaves without saving.
#pragma once

void calibratejoystick();
