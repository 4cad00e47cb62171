// Expanding ${letter number} codes in text boxes and script strings.
#include "state/textcodes.h"

#include "state/gamestate.h"

#include <cctype>

// The number of a code: leading blanks and digits as a value; a value of 0
// counts only when the text is all "0" characters. -1 when invalid.
static int64_t codenumber(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Reading stops once v reaches 100000000, so v cannot overflow. Text after the digits is
    // ignored: "12x" gives 12.
    int64_t v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 100000000) v = v * 10 + (s[i++] - '0');
    if (negative && v != 0) return -1;
    // So "00" gives 0, while "x", " 0" and "-0" give -1.
    if (v == 0) return (!s.empty() && s.find_first_not_of('0') == std::string::npos) ? 0 : -1;
    return v;
}

// True with an empty out removes the code from the text; false leaves it standing. n must not be
// negative, since it is used as an index.
static bool replacement(char letter, int64_t n, std::string& out)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'H':
        out.clear();
        for (int s = 0; s < partysize; ++s)
            if (partyslots[s] == n + 1) {
                out = heronames[s];
                break;
            }
        return true;
    case 'P':
        out = (n < 40 && partyslots[n] > 0) ? heronames[n] : "";
        return true;
    case 'C': {
        out.clear();
        int64_t k = n;
        // k counts down over filled slots only: with slots 0 and 2 filled, n = 1 gives slot 2.
        for (int s = 0; s < 4; ++s)
            if (partyslots[s] > 0 && k-- == 0) {
                out = heronames[s];
                break;
            }
        return true;
    }
    case 'V':
        out = n <= 1024 ? std::to_string(globals[n]) : "";
        return true;
    case 'S':
        out = n <= 31 ? scripttexts[n].text : "";
        return true;
    default:
        return false;
    }
}

std::string expandtextcodes(const std::string& text)
{
    std::string s = text;
    size_t i = 0;
    while ((i = s.find("${", i)) != std::string::npos) {
        // Starting at i + 4 leaves room for the letter and at least one character of number.
        size_t end = s.find('}', i + 4);
        if (end == std::string::npos) break;
        int64_t n = codenumber(s.substr(i + 3, end - i - 3));
        std::string with;
        if (n >= 0 && replacement(s[i + 2], n, with)) {
            s.replace(i, end - i + 1, with);
            // Stepping over the inserted text means a name that itself holds a code is not
            // expanded again, which could otherwise loop forever.
            i += with.size();
        } else {
            // Only the opening is skipped, so a code further inside is still found.
            i += 2;
        }
    }
    return s;
}
