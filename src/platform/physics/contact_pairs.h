#pragma once
// The trigger pairs overlapping after the last step, as an open-addressing table keyed by the two
// colliders' slots. A step marks the pairs it finds; those it did not find have ended. Finding a pair
// costs a probe or two, so a step needs no sorted copy of every pair, only of the few that began or ended.
#include <cstdint>
#include <vector>

struct ContactPair {
    uint64_t aObj, aSer, bObj, bSer;  // a before b in creation order
    uint32_t aSlot, aEpoch, bSlot, bEpoch;
};

class ContactPairSet {
public:
    ContactPairSet() { Rehash(1024); }

    size_t size() const { return size_; }

    // Starts a step's marking.
    void BeginStep() { ++stamp_; }
    // Marks the pair as found this step; true when it was not there before (with these epochs: a slot
    // taken by a newer collider is a new pair, its older one ended silently).
    bool Mark(const ContactPair& p) {
        if (2 * (size_ + 1) > entries_.size()) Rehash(2 * entries_.size());
        const uint64_t key = Key(p);
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Entry& e = entries_[i];
            if (!e.used) {
                e = {key, stamp_, true, p};
                ++size_;
                return true;
            }
            if (e.key != key) continue;
            const bool fresh = e.pair.aEpoch != p.aEpoch || e.pair.bEpoch != p.bEpoch;
            e.pair = p;
            e.stamp = stamp_;
            return fresh;
        }
    }
    // Removes every pair this step did not mark, handing each to f first.
    template <class F> void SweepUnmarked(F&& f) {
        EraseIf([&](const ContactPair& p, uint32_t stamp) {
            if (stamp == stamp_) return false;
            f(p);
            return true;
        });
    }
    // Removes the pairs for which keep(pair) is false.
    template <class F> void RemoveIfNot(F&& keep) {
        EraseIf([&](const ContactPair& p, uint32_t) { return !keep(p); });
    }

private:
    struct Entry {
        uint64_t key = 0;
        uint32_t stamp = 0;
        bool used = false;
        ContactPair pair{};
    };
    static uint64_t Key(const ContactPair& p) { return (static_cast<uint64_t>(p.aSlot) << 32) | p.bSlot; }
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }

    template <class F> void EraseIf(F&& drop) {
        for (size_t i = 0; i < entries_.size();) {
            Entry& e = entries_[i];
            if (!e.used || !drop(e.pair, e.stamp)) {
                ++i;
                continue;
            }
            EraseAt(i);  // a later entry may now sit at i: look at it again
        }
    }
    // Backward-shift deletion: entries after the hole that would be found through it move up.
    void EraseAt(size_t hole) {
        entries_[hole].used = false;
        --size_;
        for (size_t j = (hole + 1) & mask_; entries_[j].used; j = (j + 1) & mask_) {
            const size_t home = Home(entries_[j].key);
            // Movable when its home is not in (hole, j] (cyclically).
            const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (between) continue;
            entries_[hole] = entries_[j];
            entries_[j].used = false;
            hole = j;
        }
    }
    void Rehash(size_t capacity) {
        std::vector<Entry> old;
        old.swap(entries_);
        entries_.assign(capacity, Entry{});
        mask_ = capacity - 1;
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --shift_;
        size_ = 0;
        for (const Entry& e : old) {
            if (!e.used) continue;
            size_t i = Home(e.key);
            while (entries_[i].used) i = (i + 1) & mask_;
            entries_[i] = e;
            ++size_;
        }
    }

    std::vector<Entry> entries_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t size_ = 0;
    uint32_t stamp_ = 0;
};
