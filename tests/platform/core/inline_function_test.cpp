/*
 * Pins down the life cycle of InlineFunction: which sources leave it empty, how long a stored
 * capture lives, and what happens when a running callable refills the slot it came from. Ownership
 * is watched from outside through a weak_ptr, so a leaked or copied capture shows up as a wrong
 * expiry or count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/inline_function.h"

namespace {
using Callback = InlineFunction<int(int), 48>;

int Twice(int x) { return 2 * x; }

TEST(InlineFunction, EmptySourcesMakeAnEmptyFunctionThatThrowsWhenCalled) {
    std::function<int(int)> none;
    int (*nullPointer)(int) = nullptr;
    Callback fromNothing, fromNull(nullptr), fromEmptyStd(none), fromNullPointer(nullPointer);
    for (Callback* f : {&fromNothing, &fromNull, &fromEmptyStd, &fromNullPointer}) {
        EXPECT_FALSE(*f);
        EXPECT_TRUE(*f == nullptr);
        EXPECT_THROW((*f)(1), std::bad_function_call);
    }
    // Braces matter for fromStd: with parentheses the line would declare a function with a
    // parameter named Twice instead of a variable.
    Callback fromPointer(&Twice), fromStd{std::function<int(int)>(Twice)};
    EXPECT_EQ(fromPointer(4), 8);
    EXPECT_EQ(fromStd(5), 10);
}

TEST(InlineFunction, CapturesLiveInsideAndAreDestroyedExactlyOnce) {
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    {
        Callback f = [token, tag = std::string("a longer text than the short-string room")](int x) {
            return *token + x + static_cast<int>(tag.size() > 0);
        };
        // From here the capture is the sole owner, so watch expires exactly when the capture is
        // destroyed.
        token.reset();
        EXPECT_FALSE(watch.expired());  // the capture holds it
        // 7 from the token, 1 from the argument and 1 for the non-empty tag.
        EXPECT_EQ(f(1), 9);

        Callback moved = std::move(f);
        EXPECT_FALSE(f);  // a moved-from function is empty
        EXPECT_EQ(moved(2), 10);

        Callback assigned;
        assigned = std::move(moved);
        EXPECT_FALSE(moved);
        EXPECT_EQ(assigned(3), 11);
        EXPECT_EQ(watch.use_count(), 1);  // moves never duplicate the capture

        assigned = [](int x) { return -x; };  // replacing it drops the old capture
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(assigned(3), -3);
        assigned = nullptr;
        EXPECT_FALSE(assigned);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(InlineFunction, ACallMayReplaceTheFunctionItWasMovedOutOf) {
    // The pattern of a one-shot arrival callback: moved out, run, and free to store a new one.
    InlineFunction<void(), 64> slot;
    int runs = 0;
    slot = [&] {
        ++runs;
        slot = [&] { runs += 10; };
    };
    // Moving out first keeps the running lambda alive in now, so its assignment to slot cannot
    // destroy the captures it is using. The first call adds 1 and the second adds 10.
    InlineFunction<void(), 64> now = std::move(slot);
    now();
    ASSERT_TRUE(slot);
    slot();
    EXPECT_EQ(runs, 11);
}
}  // namespace
