// The state word wakes its watchers on each write of a request, and only then; a
// watch ends with its handle, moved or not.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "state/state_word.h"

namespace kestrel::state {
namespace {

TEST(StateWord, WakesItsWatchersForRequestsOnly) {
    StateWord word;
    int woken = 0;
    StateWord::Watch watch = word.watch([&] { ++woken; });

    word = "MotorInitOK";
    word = std::string("MotorInitOK");  // the same request again still wakes
    EXPECT_EQ(woken, 2);
    word = "";
    word.reset();
    word = std::optional<std::string>();
    EXPECT_EQ(woken, 2) << "no value and the empty text are idle";
    EXPECT_FALSE(word.has_value());
    EXPECT_FALSE(word == "");

    StateWord::Watch moved = std::move(watch);
    word = "DetectionMotro";
    EXPECT_EQ(woken, 3) << "a moved watch still watches";
    { StateWord::Watch gone = std::move(moved); }
    word = "RebootServo";
    EXPECT_EQ(woken, 3) << "a watch ends with its handle";
    EXPECT_EQ(word, "RebootServo");
}

}  // namespace
}  // namespace kestrel::state
