// Codes embedded in text, ${H0} ${P1} ${C0} ${V5} ${S2}: hero names, global
// variables and script strings.
#pragma once

#include <string>

std::string expandtextcodes(const std::string& text);
