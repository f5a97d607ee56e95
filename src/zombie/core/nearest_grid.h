#pragma once
// A uniform grid over the ground plane for nearest-object and radius queries. Items are bucketed by
// (x, z); distances are full 3D, ties go to the lower id, so answers equal a scan in creation order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

class NearestGrid {
public:
    explicit NearestGrid(float cellSize = 4.f) : base_(cellSize), cell_(cellSize) {}

    // Rebuilds from scratch: positions and ids; `payload` is handed back by the queries.
    void Build(const std::vector<glm::vec3>& positions, const std::vector<uint64_t>& ids,
               const std::vector<int>& payloads);
    // Adds one item after a build (a zombie made this frame); scanned apart until the next build.
    void Insert(const glm::vec3& pos, uint64_t id, int payload);
    size_t size() const { return items_.size() + extra_.size(); }

    // The payload of the nearest item (squared distance below maxDistSq) that `accept` takes, or -1.
    // accept(payload, distSq) -> bool; distSq from the item's stored position.
    template <class Accept>
    int Nearest(const glm::vec3& from, float maxDistSq, Accept&& accept) const;
    // Every item strictly within `radius`, in id order: visit(payload, distSq).
    template <class Visit>
    void WithinRadius(const glm::vec3& from, float radius, Visit&& visit) const;

private:
    struct Item {
        glm::vec3 pos;
        uint64_t id;
        int payload;
    };
    // Nearest queries walk a k-d tree over (x, z): a cost of about log n per query wherever the items
    // cluster, where rings of grid cells cost the square of the distance to the nearest item. A subtree is
    // left out only when its split plane lies farther than the best found, so equal distances still meet
    // and the lower id wins as in a scan.
    // rd: squared distance from the query to the range's region, off its per-axis parts (x, z).
    template <class Consider>
    void KdNearest(int lo, int hi, int depth, const glm::vec3& from, float maxDistSq, const float& best,
                   Consider& consider, float rd, glm::vec2& off) const;
    void BuildKd(int lo, int hi, int depth);
    int CellX(float x) const;
    int CellZ(float z) const;

    float base_;
    float cell_;
    glm::vec2 origin_{0.f};
    int nx_ = 0, nz_ = 0;
    std::vector<int> cellStart_;  // nx*nz + 1 offsets into items_
    std::vector<Item> items_;     // sorted by cell
    std::vector<Item> extra_;
    std::vector<int> cellOf_, fill_;  // build scratch, kept so a rebuild every step allocates nothing
    std::vector<int> kd_;             // indices into items_, each range's middle split on x or z by depth
    static constexpr int kKdLeaf = 8;
};

inline int NearestGrid::CellX(float x) const {
    int c = static_cast<int>(std::floor((x - origin_.x) / cell_));
    return c < 0 ? 0 : (c >= nx_ ? nx_ - 1 : c);
}
inline int NearestGrid::CellZ(float z) const {
    int c = static_cast<int>(std::floor((z - origin_.y) / cell_));
    return c < 0 ? 0 : (c >= nz_ ? nz_ - 1 : c);
}

template <class Accept>
int NearestGrid::Nearest(const glm::vec3& from, float maxDistSq, Accept&& accept) const {
    float best = std::numeric_limits<float>::infinity();
    uint64_t bestId = 0;
    int bestPayload = -1;
    auto consider = [&](const Item& it) {
        glm::vec3 d = it.pos - from;
        float dsq = glm::dot(d, d);
        if (!(dsq < maxDistSq)) return;
        if (bestPayload >= 0 && (dsq > best || (dsq == best && it.id > bestId))) return;
        if (!accept(it.payload, dsq)) return;
        best = dsq;
        bestId = it.id;
        bestPayload = it.payload;
    };
    for (const Item& it : extra_) consider(it);
    glm::vec2 off(0.f);
    if (!kd_.empty()) KdNearest(0, static_cast<int>(kd_.size()), 0, from, maxDistSq, best, consider, 0.f, off);
    return bestPayload;
}

template <class Consider>
void NearestGrid::KdNearest(int lo, int hi, int depth, const glm::vec3& from, float maxDistSq, const float& best,
                            Consider& consider, float rd, glm::vec2& off) const {
    if (hi - lo <= kKdLeaf) {
        for (int i = lo; i < hi; ++i) consider(items_[static_cast<size_t>(kd_[static_cast<size_t>(i)])]);
        return;
    }
    const int mid = lo + (hi - lo) / 2;
    const Item& m = items_[static_cast<size_t>(kd_[static_cast<size_t>(mid)])];
    const int axis = depth % 2;
    const float diff = axis == 0 ? from.x - m.pos.x : from.z - m.pos.z;
    consider(m);
    const bool left = diff < 0;
    if (left) KdNearest(lo, mid, depth + 1, from, maxDistSq, best, consider, rd, off);
    else KdNearest(mid + 1, hi, depth + 1, from, maxDistSq, best, consider, rd, off);
    // Beyond the split the region's edge on this axis is the split itself: the lower bound grows to match.
    const float old = off[axis];
    const float farRd = rd - old * old + diff * diff;
    if (farRd <= best && farRd < maxDistSq) {
        off[axis] = diff;
        if (left) KdNearest(mid + 1, hi, depth + 1, from, maxDistSq, best, consider, farRd, off);
        else KdNearest(lo, mid, depth + 1, from, maxDistSq, best, consider, farRd, off);
        off[axis] = old;
    }
}

template <class Visit>
void NearestGrid::WithinRadius(const glm::vec3& from, float radius, Visit&& visit) const {
    const float r2 = radius * radius;
    std::vector<Item> found;  // copied out: a visit may change what the caller later rebuilds
    auto take = [&](const Item& it) {
        glm::vec3 d = it.pos - from;
        if (glm::dot(d, d) < r2) found.push_back(it);
    };
    for (const Item& it : extra_) take(it);
    if (nx_ > 0 && radius > 0) {
        const int x0 = CellX(from.x - radius), x1 = CellX(from.x + radius);
        const int z0 = CellZ(from.z - radius), z1 = CellZ(from.z + radius);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const int c = z * nx_ + x;
                for (int i = cellStart_[c]; i < cellStart_[c + 1]; ++i) take(items_[i]);
            }
    }
    std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
    for (const Item& it : found) {
        glm::vec3 d = it.pos - from;
        visit(it.payload, glm::dot(d, d));
    }
}
