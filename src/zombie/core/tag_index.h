#pragma once
// The live objects of one tag, answered by nearest and radius queries. The first few queries between two
// physics steps scan the members; more than that, and a grid is built for the rest of the step (once more
// for queries between the steps of a frame), so a tag asked once a frame costs a scan and one asked by
// thousands costs one build. Zombies and civilians only move in the crowd's update, outside the steps, so
// the grid agrees with their transforms whenever the rules ask; objects made in between are added at once,
// and destroyed or disabled ones are skipped.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "zombie/core/nearest_grid.h"

template <class T>
class TagIndex {
public:
    // T carries `int gridSlot = -1` and `int gridItem = -1`.
    void Add(T& t) {
        if (t.gridSlot >= 0) return;
        t.gridSlot = static_cast<int>(members_.size());
        members_.push_back(&t);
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
