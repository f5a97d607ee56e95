// The contact grid must report exactly the overlapping pairs a check of every pair finds, each once,
// through moves across cells, removals, volumes spanning many cells, bounds that are not numbers and
// layers that do not meet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/contact_grid.h"

namespace {

struct Box {
    glm::vec3 min, max;
};

bool Overlaps(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

// Collider pointers stand for box indices; the grid never dereferences them.
Collider* Tag(size_t i) { return reinterpret_cast<Collider*>(i + 1); }
size_t Index(const Collider* c) { return reinterpret_cast<size_t>(c) - 1; }

using Pairs = std::set<std::pair<size_t, size_t>>;

// The overlapping pairs a check of every pair finds, among those `meet(a, b)` lets meet.
template <class Meet> Pairs EveryPair(const std::vector<Box>& boxes, Meet meet) {
    Pairs pairs;
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            if (meet(a, b) && Overlaps(boxes[a], boxes[b])) pairs.insert({a, b});
    return pairs;
}
Pairs EveryPair(const std::vector<Box>& boxes) {
    return EveryPair(boxes, [](size_t, size_t) { return true; });
}

// The pairs the grid reports; one reported twice fails the test (`when` names the moment).
Pairs GridPairs(ContactGrid& grid, const ContactGrid::LayerMatrix& meets, const std::string& when) {
    Pairs reported;
    grid.ForEachOverlap(meets, [&](const Collider* ca, const Collider* cb) {
        const size_t a = Index(ca), b = Index(cb);
        EXPECT_TRUE(reported.insert({std::min(a, b), std::max(a, b)}).second) << "a pair twice, " << when;
    });
    return reported;
}

// The boxes a check of every box finds in `probe`, and those the grid's query reports (each once).
std::set<size_t> EveryBoxIn(const std::vector<Box>& boxes, const Box& probe) {
    std::set<size_t> in;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (Overlaps(boxes[i], probe)) in.insert(i);
    return in;
}
std::set<size_t> GridQuery(ContactGrid& grid, const Box& probe, const std::string& when) {
    std::set<size_t> found;
    grid.Query(probe.min, probe.max, [&](const Collider* c) { EXPECT_TRUE(found.insert(Index(c)).second) << "a box twice, " << when; });
    return found;
}

}  // namespace

TEST(ContactGrid, ReportsEveryOverlapOnceThroughMovesRemovalsAndLargeVolumes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-30.f, 30.f), size(0.1f, 3.f), y(0.f, 1.f);
    ContactGrid grid(2.f, 16);
    // Four layers: 1 ignores itself (a crowd of bodies), 2 and 3 ignore each other.
    ContactGrid::LayerMatrix meets;
    meets.fill(0xffffffffu);
    meets[1] &= ~(1u << 1);
    meets[2] &= ~(1u << 3);
    meets[3] &= ~(1u << 2);
    auto layerOf = [](size_t i) { return static_cast<int>(i % 4); };
    std::vector<Box> boxes;
    std::vector<int> handles;
    std::vector<bool> live;
    auto randomBox = [&](size_t i) {
        glm::vec3 c(pos(rng), y(rng), pos(rng));
        glm::vec3 h(size(rng), 0.5f, size(rng));
        if (i % 17 == 0) h.x = 40.f;  // spans far more cells than the large limit
        return Box{c - h, c + h};
    };
    for (size_t i = 0; i < 300; ++i) {
        boxes.push_back(randomBox(i));
        handles.push_back(grid.Insert(Tag(i), boxes[i].min, boxes[i].max, layerOf(i)));
        live.push_back(true);
    }
    // A box whose bounds are not numbers is kept but meets nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int nanHandle = grid.Insert(Tag(999), glm::vec3(nan), glm::vec3(nan));

    std::uniform_int_distribution<size_t> pick(0, 299);
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 30; ++k) {
            size_t i = pick(rng);
            if (!live[i]) {
                boxes[i] = randomBox(i);
                handles[i] = grid.Insert(Tag(i), boxes[i].min, boxes[i].max, layerOf(i));
                live[i] = true;
            } else if (k % 5 == 0) {
                grid.Remove(handles[i]);
                live[i] = false;
            } else {
                glm::vec3 step(pos(rng) * 0.05f, 0.f, pos(rng) * 0.05f);  // short moves, some across cells
                boxes[i] = {boxes[i].min + step, boxes[i].max + step};
                grid.Move(handles[i], boxes[i].min, boxes[i].max);
            }
        }
        std::set<std::pair<size_t, size_t>> expected, reported;
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b)
                if (live[a] && live[b] && ((meets[static_cast<size_t>(layerOf(a))] >> layerOf(b)) & 1u) && Overlaps(boxes[a], boxes[b]))
                    expected.insert({a, b});
        int duplicates = 0;
        grid.ForEachOverlap(meets, [&](const Collider* ca, const Collider* cb) {
            size_t a = Index(ca), b = Index(cb);
            ASSERT_NE(a, 998u) << "the box without numbers met something";
            ASSERT_NE(b, 998u) << "the box without numbers met something";
            if (!reported.insert({std::min(a, b), std::max(a, b)}).second) ++duplicates;
        });
        ASSERT_EQ(duplicates, 0) << "round " << round;
        ASSERT_EQ(reported, expected) << "round " << round;

        Box probe{glm::vec3(pos(rng), 0.f, pos(rng)), glm::vec3(0.f)};
        probe.max = probe.min + glm::vec3(5.f, 1.f, 5.f);
        std::vector<size_t> found;
        grid.Query(probe.min, probe.max, [&](const Collider* c) { found.push_back(Index(c)); });
        std::set<size_t> foundSet(found.begin(), found.end()), want;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (live[i] && Overlaps(boxes[i], probe)) want.insert(i);
        ASSERT_EQ(found.size(), foundSet.size()) << "a query reported a box twice";
        ASSERT_EQ(foundSet, want) << "round " << round;
    }
    grid.Remove(nanHandle);
}

// A crowd that walks far across the plane leaves emptied cells behind and enters new ones all the time, so
// cells are handed back and reused and the cell table grows and loses entries in every pattern; the pairs
// and the queries must stay exactly those of a check of every pair, with volumes that stay put among them.
TEST(ContactGrid, CrowdWalkingIntoNewCellsKeepsEveryPair) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-1.f, 1.f);
    ContactGrid grid(2.f, 16);
    ContactGrid::LayerMatrix meets;
    meets.fill(0xffffffffu);
    std::vector<Box> boxes;
    std::vector<int> handles;
    std::vector<glm::vec3> velocity;
    for (size_t i = 0; i < 120; ++i) {
        glm::vec3 c(jitter(rng) * 6.f, 0.5f, jitter(rng) * 6.f);
        boxes.push_back({c - glm::vec3(0.4f), c + glm::vec3(0.4f)});
        handles.push_back(grid.Insert(Tag(i), boxes[i].min, boxes[i].max));
        // A fifth stand still where the crowd set out; the rest walk off, most of them the same way.
        velocity.push_back(i % 5 == 0 ? glm::vec3(0.f) : glm::vec3(0.9f + 0.2f * jitter(rng), 0.f, 0.3f * jitter(rng) - (i % 3 == 0 ? 0.7f : 0.f)));
    }
    for (int step = 0; step < 600; ++step) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            const glm::vec3 d = velocity[i] + glm::vec3(0.05f * jitter(rng), 0.f, 0.05f * jitter(rng));
            boxes[i] = {boxes[i].min + d, boxes[i].max + d};
            grid.Move(handles[i], boxes[i].min, boxes[i].max);
        }
        if (step % 40 == 7) {  // one leaves and comes back elsewhere
            const size_t i = static_cast<size_t>(step) % boxes.size();
            grid.Remove(handles[i]);
            boxes[i] = {boxes[i].min + glm::vec3(-30.f, 0.f, 5.f), boxes[i].max + glm::vec3(-30.f, 0.f, 5.f)};
            handles[i] = grid.Insert(Tag(i), boxes[i].min, boxes[i].max);
        }
        if (step % 10 != 0) continue;
        const std::string when = "step " + std::to_string(step);
        ASSERT_EQ(GridPairs(grid, meets, when), EveryPair(boxes)) << when;
        for (size_t probeOf : {size_t{1}, size_t{5}}) {  // around a walker, and where the crowd set out
            Box probe{boxes[probeOf].min - glm::vec3(3.f), boxes[probeOf].max + glm::vec3(3.f)};
            ASSERT_EQ(GridQuery(grid, probe, when), EveryBoxIn(boxes, probe)) << when;
        }
    }
}

// Moves that keep a volume in its cells, and moves across cells that shift, grow or shrink the cells it
// covers, make it large or not a number and back, with bounds that fall exactly on cell edges: after each
// round the pairs and queries are exactly those a check of every pair finds.
TEST(ContactGrid, MovesThatShiftGrowAndShrinkTheCellsCoveredKeepEveryPair) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> kind(0, 9), cellsAway(-3, 3), quarter(0, 7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    ContactGrid grid(2.f, 16);
    ContactGrid::LayerMatrix meets;
    meets.fill(0xffffffffu);
    meets[2] &= ~(1u << 2);
    auto layerOf = [](size_t i) { return static_cast<int>(i % 3); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Box> boxes;
    std::vector<int> handles;
    for (size_t i = 0; i < 150; ++i) {
        glm::vec3 c(unit(rng) * 24.f - 12.f, 0.5f, unit(rng) * 24.f - 12.f);
        boxes.push_back({c - glm::vec3(0.3f), c + glm::vec3(0.3f)});
        handles.push_back(grid.Insert(Tag(i), boxes[i].min, boxes[i].max, layerOf(i)));
    }
    for (int round = 0; round < 200; ++round) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            Box& b = boxes[i];
            if (std::isnan(b.min.x)) b = {glm::vec3(0.f, 0.f, 0.f), glm::vec3(0.5f, 1.f, 0.5f)};  // back to numbers
            glm::vec3 size = b.max - b.min;
            if (size.x > 20.f) size = glm::vec3(0.6f, 1.f, 0.6f);  // back from large
            switch (kind(rng)) {
                case 0:  // grows or shrinks, in quarters of a cell, from its corner
                    size.x = 0.5f * static_cast<float>(quarter(rng) + 1);
                    size.z = 0.5f * static_cast<float>(quarter(rng) + 1);
                    break;
                case 1:  // onto a cell edge exactly
                    b.min.x = 2.f * static_cast<float>(cellsAway(rng));
                    b.min.z = 2.f * static_cast<float>(cellsAway(rng));
                    break;
                case 2:  // whole cells away
                    b.min += glm::vec3(2.f * static_cast<float>(cellsAway(rng)), 0.f, 2.f * static_cast<float>(cellsAway(rng)));
                    break;
                case 3:
                    if (round % 7 == 0) size.x = 40.f;  // spans more cells than the large limit
                    break;
                case 4:
                    if (round % 11 == 0) {
                        b = {glm::vec3(nan), glm::vec3(nan)};
                        grid.Move(handles[i], b.min, b.max);
                        continue;
                    }
                    break;
                default:  // a short step, mostly within its cells
                    b.min += glm::vec3(0.3f * (unit(rng) - 0.5f), 0.f, 0.3f * (unit(rng) - 0.5f));
                    break;
            }
            b.max = b.min + size;
            grid.Move(handles[i], b.min, b.max);
        }
        const std::string when = "round " + std::to_string(round);
        const Pairs expected = EveryPair(boxes, [&](size_t a, size_t c) { return ((meets[static_cast<size_t>(layerOf(a))] >> layerOf(c)) & 1u) != 0; });
        ASSERT_EQ(GridPairs(grid, meets, when), expected) << when;
        Box probe{glm::vec3(2.f * static_cast<float>(cellsAway(rng)), 0.f, 2.f * static_cast<float>(cellsAway(rng))), glm::vec3(0.f)};
        probe.max = probe.min + glm::vec3(4.f, 1.f, 4.f);
        ASSERT_EQ(GridQuery(grid, probe, when), EveryBoxIn(boxes, probe)) << when;
    }
}

// A crowd packed into a few cells fills their lists past what a cell starts with (and past the longer
// lists kept for crowded cells), then spreads out and packs again elsewhere: every pair is still found once.
TEST(ContactGrid, CrowdsPackedIntoAFewCellsKeepEveryPair) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    ContactGrid grid(2.f, 16);
    ContactGrid::LayerMatrix meets;
    meets.fill(0xffffffffu);
    std::vector<Box> boxes;
    std::vector<int> handles;
    auto place = [&](size_t i, glm::vec2 centre, float spread) {
        glm::vec3 c(centre.x + spread * (unit(rng) - 0.5f), 0.5f, centre.y + spread * (unit(rng) - 0.5f));
        boxes[i] = {c - glm::vec3(0.1f), c + glm::vec3(0.1f)};
    };
    boxes.resize(400);
    for (size_t i = 0; i < boxes.size(); ++i) {
        place(i, {1.f, 1.f}, 1.6f);  // all in one cell at first
        handles.push_back(grid.Insert(Tag(i), boxes[i].min, boxes[i].max, static_cast<int>(i % 2)));
    }
    const glm::vec2 centres[] = {{1.f, 1.f}, {2.f, 2.f}, {-7.f, 5.f}, {30.f, -30.f}, {0.f, 0.f}};
    for (int round = 0; round < 40; ++round) {
        const glm::vec2 centre = centres[round % 5];
        const float spread = round % 3 == 0 ? 30.f : 1.5f + static_cast<float>(round % 4);
        for (size_t i = 0; i < boxes.size(); ++i) {
            place(i, centre, spread);
            grid.Move(handles[i], boxes[i].min, boxes[i].max);
        }
        const std::string when = "round " + std::to_string(round);
        ASSERT_EQ(GridPairs(grid, meets, when), EveryPair(boxes)) << when;
    }
}

// A crowd that keeps arriving in waves while the earlier ones walk about: the grid makes room for more
// cells as volumes are added, moving the cells it holds into a longer table, and every pair and query
// stays exactly what a check of every pair finds, in sparse streets and in a packed square alike.
TEST(ContactGrid, CrowdArrivingInWavesWhileWalkingKeepsEveryPair) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    ContactGrid grid(2.f, 16);
    ContactGrid::LayerMatrix meets{};
    meets[0] = 0b11u;  // layer 0 meets itself and 1; layer 1 meets 0 only
    meets[1] = 0b01u;
    std::vector<Box> boxes;
    std::vector<int> handles, layers;
    auto check = [&](int wave) {
        const std::string when = "wave " + std::to_string(wave);
        const Pairs expected = EveryPair(boxes, [&](size_t a, size_t b) { return layers[a] == 0 || layers[b] == 0; });
        ASSERT_EQ(GridPairs(grid, meets, when), expected) << when;
        const Box probe{glm::vec3(-6.f, -1.f, -6.f), glm::vec3(6.f, 2.f, 6.f)};
        ASSERT_EQ(GridQuery(grid, probe, when), EveryBoxIn(boxes, probe)) << when;
    };
    for (int wave = 0; wave < 6; ++wave) {
        for (int k = 0; k < 500; ++k) {
            const size_t i = boxes.size();
            // Most spread over a wide city; one in four packs into a square a few cells across.
            const float spread = k % 4 == 0 ? 5.f : 150.f;
            const glm::vec3 c(unit(rng) * spread, 0.5f, unit(rng) * spread);
            const float half = 0.3f + 0.2f * std::abs(unit(rng));
            boxes.push_back({c - glm::vec3(half), c + glm::vec3(half)});
            layers.push_back(k % 3 == 0 ? 1 : 0);
            handles.push_back(grid.Insert(Tag(i), boxes[i].min, boxes[i].max, layers[i]));
        }
        for (int step = 0; step < 20; ++step)
            for (size_t i = 0; i < boxes.size(); ++i) {
                const glm::vec3 d(0.6f * unit(rng), 0.f, 0.6f * unit(rng));
                boxes[i] = {boxes[i].min + d, boxes[i].max + d};
                grid.Move(handles[i], boxes[i].min, boxes[i].max);
            }
        check(wave);
        if (HasFatalFailure()) return;
    }
}
