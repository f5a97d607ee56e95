// The overlapping-pair table must tell the same beginnings and endings as a plain set of the pairs,
// through growth past its first capacity, many removals (which shift entries back into the holes they
// leave) and slots taken over by newer colliders.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "platform/physics/contact_pairs.h"

namespace {

using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;  // slots and epochs

ContactPair Pair(uint32_t a, uint32_t b, uint32_t aEpoch, uint32_t bEpoch) {
    return {a, 0, b, 0, a, aEpoch, b, bEpoch};
}
Key KeyOf(const ContactPair& p) { return {p.aSlot, p.bSlot, p.aEpoch, p.bEpoch}; }

}  // namespace

TEST(ContactPairSet, TellsTheSameBeginningsAndEndingsAsAPlainSet) {
    std::mt19937 rng(11);
    constexpr uint32_t kSlots = 120;
    std::vector<uint32_t> epoch(kSlots, 0);
    ContactPairSet table;
    std::set<Key> before;
    for (int step = 0; step < 400; ++step) {
        // Crowded steps (thousands of pairs: the table grows) alternate with sparse ones (mass removals).
        const int wanted = (step / 50) % 2 ? 3000 : 40;
        for (int i = 0; i < 3; ++i) ++epoch[rng() % kSlots];  // a few colliders left and came back
        std::set<Key> now;
        while (static_cast<int>(now.size()) < wanted) {
            uint32_t a = rng() % kSlots, b = rng() % kSlots;
            if (a == b) continue;
            if (a > b) std::swap(a, b);
            now.insert({a, b, epoch[a], epoch[b]});
        }
        table.BeginStep();
        std::set<Key> began, ended;
        for (const Key& k : now) {
            auto [a, b, ea, eb] = k;
            if (table.Mark(Pair(a, b, ea, eb))) began.insert(k);
        }
        table.SweepUnmarked([&](const ContactPair& p) { ended.insert(KeyOf(p)); });

        std::set<Key> wantBegan, wantEnded;
        for (const Key& k : now)
            if (!before.count(k)) wantBegan.insert(k);
        for (const Key& k : before) {
            if (now.count(k)) continue;
            // The same two slots met again under newer epochs: the older pair is gone without an ending.
            auto [a, b, ea, eb] = k;
            if (now.count({a, b, epoch[a], epoch[b]})) continue;
            wantEnded.insert(k);
        }
        ASSERT_EQ(began, wantBegan) << "step " << step;
        ASSERT_EQ(ended, wantEnded) << "step " << step;
        ASSERT_EQ(table.size(), now.size()) << "step " << step;
        before = now;
    }
    // What a scene unload keeps.
    table.RemoveIfNot([](const ContactPair& p) { return p.aSlot % 2 == 0; });
    size_t even = 0;
    for (const Key& k : before) even += std::get<0>(k) % 2 == 0;
    EXPECT_EQ(table.size(), even);
}
