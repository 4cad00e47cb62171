// Every unit test starts with a fatal-error screen and a script error box that goes on at once (as if
// a key other than Escape were pressed), so that code reaching missing data
// never waits for a player who is not there. Tests of the screen itself set
// their own key source.
#include "script/scriptengine.h"
#include "util/errors.h"

#include <gtest/gtest.h>

namespace {

class FatalErrorsGoOn : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        setfatalerrorkeysource([] { return 57; });
        setscripterrorhook([](const std::string&) { return 57; });
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FatalErrorsGoOn);
    return true;
}();

} // namespace
