#pragma once
// Shared helpers: shuffles and picks on the engine generator, list cloning, time stamps, the day-0 test.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/random.h"

class Transform;

class FBUtils {
public:
    template <class T>
    static std::vector<T> Clone(const std::vector<T>& source) { return source; }

    // Orders the elements by a fresh random 128-bit identifier each (a sort on random keys).
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& source) {
        std::vector<std::pair<Guid, size_t>> keys;
        keys.reserve(source.size());
        for (size_t i = 0; i < source.size(); ++i) keys.emplace_back(Guid::NewGuid(), i);
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T> out;
        out.reserve(source.size());
        for (auto& k : keys) out.push_back(source[k.second]);
        return out;
    }

    // `count` distinct elements, or all of them (shuffled) if there are fewer.
    template <class T>
    static std::vector<T> PickRandom(const std::vector<T>& source, int count) {
        auto s = Shuffle(source);
        if (count < 0) count = 0;
        if (static_cast<size_t>(count) < s.size()) s.resize(static_cast<size_t>(count));
        return s;
    }

    // One element; the source must not be empty.
    template <class T>
    static T PickRandom(const std::vector<T>& source) {
        auto s = PickRandom(source, 1);
        if (s.empty()) throw std::out_of_range("PickRandom on an empty list");
        return s.front();
    }

    // Unix seconds now (UTC).
    static int64_t GetLocalTimeStamp();
    // The stamp as local calendar time.
    static std::tm TimeStampToDate(int64_t timeStamp);
    // True while the save record has no first-open day, or on the local calendar day it records.
    static bool IsDay0();

    // The player's faction is the first team.
    template <class F>
    static bool IsMe(F f) { return static_cast<int>(f) == 1; }

    static void DestroyChildren(Transform& t);

    // Tests and tools may pin the clock.
    static inline std::function<int64_t()> clockOverride;
};
