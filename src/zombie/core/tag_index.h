#pragma once
// The live objects of one tag, answered by nearest and radius queries. The first few queries between two
// physics steps scan the members; more than that, and a grid is built for the rest of the step (once more
// for queries between the steps of a frame), so a tag asked once a frame costs a scan and one asked by
// thousands costs one build. Zombies and civilians only move in the crowd's update, outside the steps, so
// the grid agrees with their transforms whenever the rules ask; objects made in between are added at once,
// and destroyed or disabled ones are skipped.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/engine.h"
#include "zombie/core/nearest_grid.h"

// What one asker keeps between its nearest-member searches (see TagIndex::NearestKept): the few members
// nearest to it, nearest first, as last measured; how near the nearest and the second were and how far off
// every other member was at least; and where it and the index stood then.
struct NearestMemo {
    static constexpr int kKeep = 8;
    int count = -1;  // -1: nothing kept, search in full
    int key[kKeep];
    uint32_t gen[kKeep];
    double first = 0;       // distances (not squared): the nearest kept,
    double second = 0;      // the next one, kept or not,
    double beyond = 0;      // and every member not kept at least
    glm::vec3 from{0.f};    // where it asked from
    double drift = 0;       // the index's drift then
    uint64_t addedSeq = 0;  // members added up to then
};

template <class T>
class TagIndex {
public:
    // T carries `int gridSlot = -1`, `int gridItem = -1` and `int keySlot = -1`.
    void Add(T& t) {
        if (t.gridSlot >= 0) return;
        t.gridSlot = static_cast<int>(members_.size());
        members_.push_back(&t);
        AddKey(t);
        if (built_ && SameStep()) {
            t.gridItem = static_cast<int>(snapshot_.size());
            snapshot_.emplace_back(&t);
            grid_.Insert(t.transform().position(), t.gameObject().id(), t.gridItem);
        }
    }
    void Remove(T& t) {
        if (t.gridSlot < 0) return;
        const int slot = t.gridSlot;
        members_[static_cast<size_t>(slot)] = members_.back();
        members_[static_cast<size_t>(slot)]->gridSlot = slot;
        members_.pop_back();
        t.gridSlot = -1;
        if (t.keySlot >= 0) {
            keys_[static_cast<size_t>(t.keySlot)].t = nullptr;
            freeKeys_.push_back(t.keySlot);
            t.keySlot = -1;
        }
    }
    const std::vector<T*>& members() const { return members_; }
    size_t size() const { return members_.size(); }

    // The nearest member below maxDistSq (squared) that accept(T&) takes; ties go to the one made first.
    // `hint` (the last answer, say) is tried first, which speeds the search up; the answer is the same.
    template <class Accept>
    T* Nearest(const glm::vec3& from, float maxDistSq, Accept&& accept, T* hint = nullptr) {
        if (plainScan || !Refresh()) return ScanNearest(from, maxDistSq, accept);
        int h = -1;
        if (hint && hint->gridItem >= 0 && static_cast<size_t>(hint->gridItem) < snapshot_.size() &&
            snapshot_[static_cast<size_t>(hint->gridItem)].get() == hint)
            h = hint->gridItem;
        const int i = grid_.Nearest(from, maxDistSq, h, [&](int payload, float) {
            T* t = Live(payload);
            return t && accept(*t);
        });
        return i < 0 ? nullptr : Live(i);
    }
    // The nearest member from `from` (no distance limit, every member taken), the same answer as Nearest, for an
    // asker that asks again and again as it and the members move. A full search keeps the nearest few. Every
    // member's moves are summed step by step into the index's drift, so nothing has come nearer, nor gone
    // farther, than the asker's own move plus the drift since. While that keeps the first kept one nearer than
    // the second, it is still the answer, unmeasured (or measured alone). Otherwise the kept ones and the members
    // added since are measured again and kept in their new order, which serves while their nearest stays nearer,
    // by a margin, than every member not kept can have come; failing that, it searches in full again.
    T* NearestKept(const glm::vec3& from, NearestMemo& memo) {
        // The drift is kept up in the plain form too, so that what a memo holds stays sound across a switch.
        Track();
        if (plainScan) return ScanNearest(from, std::numeric_limits<float>::infinity(), [](T&) { return true; });
        const uint64_t addedNow = addedBase_ + added_.size();
        if (memo.count > 0 && memo.addedSeq >= addedBase_ && addedNow - memo.addedSeq <= kMaxAddedSince) {
            const double moved = static_cast<double>(glm::length(from - memo.from)) + (drift_ - memo.drift);
            const double margin = 1e-3 + 1e-5 * (memo.beyond < 1e30 ? memo.beyond : 0.0);
            if (memo.addedSeq == addedNow) {
                // Nothing added since: the first kept one, measured where Track saw it this step, against
                // how near every other member can have come.
                if (memo.first + moved + margin < memo.second - moved) {
                    const Key& k = keys_[static_cast<size_t>(memo.key[0])];
                    if (k.gen == memo.gen[0] && k.t && !k.t->gameObject().destroyed()) return k.t;
                } else if (memo.first < memo.second - moved) {
                    // Nearer measured where Track saw it this step than every other can have come.
                    const Key& k = keys_[static_cast<size_t>(memo.key[0])];
                    if (k.gen == memo.gen[0] && k.t) {
                        const glm::vec3 d = k.pos - from;
                        if (std::sqrt(static_cast<double>(glm::dot(d, d))) + margin < memo.second - moved &&
                            !k.t->gameObject().destroyed())
                            return k.t;
                    }
                }
                // Failing that, the kept ones measured again from where Track saw them this step (where the
                // grid would have them); failing that too, the search in full.
                if (T* t = NearestOfKept(from, memo, moved, margin)) return t;
            } else if (AddedAreBeyond(from, memo, memo.beyond - moved)) {
                // Those added since are no nearer than every member not kept can be: they join the rest, as
                // the memo, measured again, stands here now.
                if (T* t = NearestOfKept(from, memo, moved, margin)) {
                    memo.addedSeq = addedNow;
                    return t;
                }
            } else if (T* t = NearestOfKeptAndAdded(from, memo, moved, margin)) {
                return t;
            }
        }
        return NearestInFull(from, memo);
    }
    // Members strictly within radius, in creation order; visit(T&).
    template <class Visit>
    void Within(const glm::vec3& from, float radius, Visit&& visit) {
        if (plainScan || !Refresh()) return ScanWithin(from, radius, visit);
        grid_.WithinRadius(from, radius, [&](int payload, float) {
            if (T* t = Live(payload)) visit(*t);
        });
    }
    void Invalidate() {
        built_ = false;
        asked_ = 0;
    }

    // The straightforward form: every query looks at every member. The yardstick of the benchmarks and the
    // reference of the equivalence tests; the answers are the same.
    bool plainScan = false;

    template <class Accept>
    T* ScanNearest(const glm::vec3& from, float maxDistSq, Accept&& accept) {
        T* best = nullptr;
        float bestD = 0;
        uint64_t bestId = 0;
        for (T* t : members_) {
            if (t->gameObject().destroyed()) continue;
            const glm::vec3 d = t->transform().position() - from;
            const float dsq = glm::dot(d, d);
            if (!(dsq < maxDistSq)) continue;
            const uint64_t id = t->gameObject().id();
            if (best && (dsq > bestD || (dsq == bestD && id > bestId))) continue;
            if (!accept(*t)) continue;
            best = t;
            bestD = dsq;
            bestId = id;
        }
        return best;
    }
    template <class Visit>
    void ScanWithin(const glm::vec3& from, float radius, Visit&& visit) {
        // Copied out: a visit may take members away (and a visit that asks again gets a list of its own).
        std::vector<Ref<T>> own;
        std::vector<Ref<T>>& found = scanDepth_ == 0 ? scanFound_ : own;
        found.clear();
        for (T* t : members_) {
            if (t->gameObject().destroyed()) continue;
            const glm::vec3 d = t->transform().position() - from;
            if (glm::dot(d, d) < radius * radius) found.emplace_back(t);
        }
        std::sort(found.begin(), found.end(),
                  [](const Ref<T>& a, const Ref<T>& b) { return a->gameObject().id() < b->gameObject().id(); });
        ++scanDepth_;
        for (auto& r : found)
            if (r && r->gridSlot >= 0 && !r->gameObject().destroyed()) visit(*r);
        --scanDepth_;
        found.clear();
    }

private:
    struct Key {
        T* t = nullptr;
        uint32_t gen = 0;
        uint64_t id = 0;
        glm::vec3 pos{0.f};  // where Track last saw it
    };
    struct Added {
        int key;
        uint32_t gen;
    };
    // Members are known by a key that does not move while they stay (their slot does).
    void AddKey(T& t) {
        int key;
        if (!freeKeys_.empty()) {
            key = freeKeys_.back();
            freeKeys_.pop_back();
        } else {
            key = static_cast<int>(keys_.size());
            keys_.emplace_back();
        }
        Key& k = keys_[static_cast<size_t>(key)];
        k.t = &t;
        ++k.gen;
        k.id = t.gameObject().id();
        k.pos = t.transform().position();
        t.keySlot = key;
        // Kept searches measure the members added since them: the list is cut when it grows long, and a memo
        // older than its start searches in full.
        if (added_.size() >= kAddedKept) {
            const size_t drop = added_.size() / 2;
            added_.erase(added_.begin(), added_.begin() + static_cast<std::ptrdiff_t>(drop));
            addedBase_ += drop;
        }
        added_.push_back({key, k.gen});
    }
    // Once a step: the farthest any member moved since the last time, added to the drift.
    void Track() {
        if (trackFrame_ == Time::frameCount && trackFixed_ == Time::fixedTime && trackInStep_ == Time::inFixedTimeStep) return;
        trackFrame_ = Time::frameCount;
        trackFixed_ = Time::fixedTime;
        trackInStep_ = Time::inFixedTimeStep;
        float most = 0;
        for (T* t : members_) {
            glm::vec3& last = keys_[static_cast<size_t>(t->keySlot)].pos;
            const glm::vec3 p = t->transform().position();
            if (p == last) continue;
            most = std::max(most, glm::length(p - last));
            last = p;
        }
        // A little more than measured, for the rounding of the lengths.
        if (most > 0) drift_ += static_cast<double>(most) * (1.0 + 1e-5) + 1e-6;
    }
    void ScanNearestK(const glm::vec3& from, NearestList& list) {
        for (T* t : members_) {
            if (t->gameObject().destroyed()) continue;
            const glm::vec3 d = t->transform().position() - from;
            const float dsq = glm::dot(d, d);
            const uint64_t id = t->gameObject().id();
            if (dsq < std::numeric_limits<float>::infinity() && list.Beats(dsq, id)) list.Add(dsq, id, t->keySlot);
        }
    }
    // True when every member added since the memo is at least `beyond` away now.
    bool AddedAreBeyond(const glm::vec3& from, const NearestMemo& memo, double beyond) const {
        for (size_t i = static_cast<size_t>(memo.addedSeq - addedBase_); i < added_.size(); ++i) {
            const Key& k = keys_[static_cast<size_t>(added_[i].key)];
            if (k.gen != added_[i].gen || !k.t) continue;
            const glm::vec3 d = k.pos - from;
            if (std::sqrt(static_cast<double>(glm::dot(d, d))) < beyond) return false;
        }
        return true;
    }
    // Members added since the memo: they and the kept ones measured again and kept in their new order, which
    // serves while the nearest is nearer, by the margin, than every member not kept can have come.
    T* NearestOfKeptAndAdded(const glm::vec3& from, NearestMemo& memo, double moved, double margin) {
        NearestList list;
        list.cap = NearestMemo::kKeep + 1;
        auto consider = [&](int key, uint32_t gen) {
            const Key& k = keys_[static_cast<size_t>(key)];
            if (k.gen != gen || !k.t) return;
            const glm::vec3 d = k.pos - from;
            const float dsq = glm::dot(d, d);
            if (!list.Beats(dsq, k.id) || k.t->gameObject().destroyed()) return;
            list.Add(dsq, k.id, key);
        };
        for (int i = 0; i < memo.count; ++i) consider(memo.key[i], memo.gen[i]);
        for (size_t i = static_cast<size_t>(memo.addedSeq - addedBase_); i < added_.size(); ++i)
            consider(added_[i].key, added_[i].gen);
        double beyond = memo.beyond - moved;
        if (list.n == list.cap) beyond = std::min(beyond, std::sqrt(static_cast<double>(list.e[list.n - 1].dsq)));
        const int n = std::min(list.n, NearestMemo::kKeep);
        if (n > 0 && std::sqrt(static_cast<double>(list.e[0].dsq)) + margin < beyond) {
            Keep(memo, list, n, beyond, from);
            return keys_[static_cast<size_t>(memo.key[0])].t;
        }
        return nullptr;
    }
    // In full: the nearest few, by the grid or by a scan as for any search.
    T* NearestInFull(const glm::vec3& from, NearestMemo& memo) {
        NearestList list;
        list.cap = NearestMemo::kKeep + 1;
        if (Refresh()) {
            grid_.NearestK(from, list, [&](int payload, float) { return Live(payload) != nullptr; });
            for (int i = 0; i < list.n; ++i) list.e[i].payload = Live(list.e[i].payload)->keySlot;
        } else {
            ScanNearestK(from, list);
        }
        const int n = std::min(list.n, NearestMemo::kKeep);
        const double beyond = list.n == list.cap ? std::sqrt(static_cast<double>(list.e[list.n - 1].dsq))
                                                 : std::numeric_limits<double>::infinity();
        Keep(memo, list, n, beyond, from);
        return n > 0 ? keys_[static_cast<size_t>(memo.key[0])].t : nullptr;
    }
    // With no member added since the memo: the kept ones measured again. The nearest of them (ties to the one
    // made first) is the answer when it is nearer, by the margin, than every member not kept can have come;
    // the memo then stands where the asker is, that one first, the second nearest (kept, or the bound on the
    // rest) as its second, as a new search of the kept ones would leave it. Otherwise nullptr, memo untouched.
    T* NearestOfKept(const glm::vec3& from, NearestMemo& memo, double moved, double margin) {
        int best = -1, next = -1;
        float bestD = 0, nextD = 0;
        uint64_t bestId = 0, nextId = 0;
        for (int i = 0; i < memo.count; ++i) {
            const Key& k = keys_[static_cast<size_t>(memo.key[i])];
            if (k.gen != memo.gen[i] || !k.t) continue;
            const glm::vec3 d = k.pos - from;
            const float dsq = glm::dot(d, d);
            if (best < 0 || dsq < bestD || (dsq == bestD && k.id < bestId)) {
                // Only a would-be winner is looked at closely: one on its way out leaves no mark.
                if (k.t->gameObject().destroyed()) continue;
                if (best >= 0) next = best, nextD = bestD, nextId = bestId;
                best = i, bestD = dsq, bestId = k.id;
            } else if (next < 0 || dsq < nextD || (dsq == nextD && k.id < nextId)) {
                next = i, nextD = dsq, nextId = k.id;
            }
        }
        if (best < 0) return nullptr;
        const double beyond = memo.beyond - moved;
        const double first = std::sqrt(static_cast<double>(bestD));
        if (!(first + margin < beyond)) return nullptr;
        std::swap(memo.key[0], memo.key[best]);
        std::swap(memo.gen[0], memo.gen[best]);
        memo.first = first;
        memo.second = next >= 0 ? std::min(beyond, std::sqrt(static_cast<double>(nextD))) : beyond;
        memo.beyond = beyond;
        memo.from = from;
        memo.drift = drift_;
        return keys_[static_cast<size_t>(memo.key[0])].t;
    }
    // The memo takes the first n of the list (payloads are keys), measured from `from` now.
    void Keep(NearestMemo& memo, const NearestList& list, int n, double beyond, const glm::vec3& from) {
        memo.count = n;
        for (int i = 0; i < n; ++i) {
            memo.key[i] = list.e[i].payload;
            memo.gen[i] = keys_[static_cast<size_t>(list.e[i].payload)].gen;
        }
        memo.first = n > 0 ? std::sqrt(static_cast<double>(list.e[0].dsq)) : 0.0;
        memo.second = n > 1 ? std::min(beyond, std::sqrt(static_cast<double>(list.e[1].dsq))) : beyond;
        memo.beyond = beyond;
        memo.from = from;
        memo.drift = drift_;
        memo.addedSeq = addedBase_ + added_.size();
    }
    static constexpr size_t kAddedKept = 256;
    static constexpr uint64_t kMaxAddedSince = 8;
    std::vector<Key> keys_;
    std::vector<int> freeKeys_;
    std::vector<Added> added_;       // members added, oldest first; added_[0] is the addedBase_-th
    uint64_t addedBase_ = 0;
    double drift_ = 0;
    int trackFrame_ = -1;
    float trackFixed_ = -1;
    bool trackInStep_ = false;

    T* Live(int payload) const {
        T* t = snapshot_[static_cast<size_t>(payload)].get();
        if (!t || t->gridSlot < 0 || t->gameObject().destroyed()) return nullptr;
        return t;
    }
    // True when the grid serves this query: built for this step, or built now because the step has asked
    // more than a scan's worth. False: scan.
    bool SameStep() const {
        return frame_ == Time::frameCount && fixedTime_ == Time::fixedTime && inStep_ == Time::inFixedTimeStep;
    }
    bool Refresh() {
        if (!SameStep()) {
            frame_ = Time::frameCount;
            fixedTime_ = Time::fixedTime;
            inStep_ = Time::inFixedTimeStep;
            built_ = false;
            asked_ = 0;
        }
        if (built_) return true;
        if (++asked_ <= kScanFirst) return false;
        snapshot_.clear();
        positions_.clear();
        ids_.clear();
        payloads_.clear();
        if (snapshot_.capacity() < members_.size()) {
            // Room for half as many again: the city grows, and a build every step should not allocate.
            const size_t n = members_.size() + members_.size() / 2 + 16;
            snapshot_.reserve(n);
            positions_.reserve(n);
            ids_.reserve(n);
            payloads_.reserve(n);
        }
        for (T* t : members_) {
            t->gridItem = static_cast<int>(snapshot_.size());
            payloads_.push_back(t->gridItem);
            snapshot_.emplace_back(t);
            positions_.push_back(t->transform().position());
            ids_.push_back(t->gameObject().id());
        }
        grid_.Build(positions_, ids_, payloads_);
        built_ = true;
        return true;
    }
    // A scan costs about a twentieth of a build per member.
    static constexpr int kScanFirst = 8;

    std::vector<T*> members_;  // each removes itself when disabled or destroyed
    std::vector<Ref<T>> snapshot_;
    std::vector<glm::vec3> positions_;
    std::vector<uint64_t> ids_;
    std::vector<int> payloads_;
    NearestGrid grid_;
    std::vector<Ref<T>> scanFound_;
    int scanDepth_ = 0;
    bool built_ = false;
    int asked_ = 0;  // queries since the step began, while not built
    int frame_ = -1;
    float fixedTime_ = -1;
    bool inStep_ = false;
};
