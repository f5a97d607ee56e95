#pragma once
// The live objects of one tag, answered by nearest and radius queries from a grid rebuilt at most once per
// physics step, and once more for queries between the steps of a frame. Zombies and civilians only move in
// the crowd's update, outside the steps, so the grid agrees with their transforms whenever the rules ask;
// objects made in between are added at once, and destroyed or disabled ones are skipped.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "zombie/core/nearest_grid.h"

template <class T>
class TagIndex {
public:
    // T carries `int gridSlot = -1`.
    void Add(T& t) {
        if (t.gridSlot >= 0) return;
        t.gridSlot = static_cast<int>(members_.size());
        members_.push_back(&t);
        if (built_) {
            snapshot_.emplace_back(&t);
            grid_.Insert(t.transform().position(), t.gameObject().id(), static_cast<int>(snapshot_.size()) - 1);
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
    template <class Accept>
    T* Nearest(const glm::vec3& from, float maxDistSq, Accept&& accept) {
        if (plainScan) return ScanNearest(from, maxDistSq, accept);
        Refresh();
        const int i = grid_.Nearest(from, maxDistSq, [&](int payload, float) {
            T* t = Live(payload);
            return t && accept(*t);
        });
        return i < 0 ? nullptr : Live(i);
    }
    // Members strictly within radius, in creation order; visit(T&).
    template <class Visit>
    void Within(const glm::vec3& from, float radius, Visit&& visit) {
        if (plainScan) return ScanWithin(from, radius, visit);
        Refresh();
        grid_.WithinRadius(from, radius, [&](int payload, float) {
            if (T* t = Live(payload)) visit(*t);
        });
    }
    void Invalidate() { built_ = false; }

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
        std::vector<Ref<T>> found;  // copied out: a visit may take members away
        for (T* t : members_) {
            if (t->gameObject().destroyed()) continue;
            const glm::vec3 d = t->transform().position() - from;
            if (glm::dot(d, d) < radius * radius) found.emplace_back(t);
        }
        std::sort(found.begin(), found.end(),
                  [](const Ref<T>& a, const Ref<T>& b) { return a->gameObject().id() < b->gameObject().id(); });
        for (auto& r : found)
            if (r && r->gridSlot >= 0 && !r->gameObject().destroyed()) visit(*r);
    }

private:
    T* Live(int payload) const {
        T* t = snapshot_[static_cast<size_t>(payload)].get();
        if (!t || t->gridSlot < 0 || t->gameObject().destroyed()) return nullptr;
        return t;
    }
    void Refresh() {
        const bool same = built_ && frame_ == Time::frameCount && fixedTime_ == Time::fixedTime &&
                          inStep_ == Time::inFixedTimeStep;
        if (same) return;
        snapshot_.clear();
        positions_.clear();
        ids_.clear();
        payloads_.clear();
        for (T* t : members_) {
            payloads_.push_back(static_cast<int>(snapshot_.size()));
            snapshot_.emplace_back(t);
            positions_.push_back(t->transform().position());
            ids_.push_back(t->gameObject().id());
        }
        grid_.Build(positions_, ids_, payloads_);
        built_ = true;
        frame_ = Time::frameCount;
        fixedTime_ = Time::fixedTime;
        inStep_ = Time::inFixedTimeStep;
    }

    std::vector<T*> members_;  // each removes itself when disabled or destroyed
    std::vector<Ref<T>> snapshot_;
    std::vector<glm::vec3> positions_;
    std::vector<uint64_t> ids_;
    std::vector<int> payloads_;
    NearestGrid grid_;
    bool built_ = false;
    int frame_ = -1;
    float fixedTime_ = -1;
    bool inStep_ = false;
};
