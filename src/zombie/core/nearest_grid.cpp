/*
 * Indexes items by x and z in two structures built from the same data: a uniform grid whose items
 * lie sorted by cell, and a tree of bounding boxes split at the median. Build replaces everything,
 * including what Insert added since the last one, and needs three parallel vectors of equal
 * length. Insert only appends to a side list and leaves both structures as they are.
 */
#include "zombie/core/nearest_grid.h"

namespace {
// Rebuilt every step while the city grows: room for half as many again, so growth seldom allocates.
template <class V>
void Room(V& v, size_t n) {
    // For n = 100 this reserves 166 places, so the vector is not reserved again until more than
    // 166 are needed.
    if (v.capacity() < n) v.reserve(n + n / 2 + 16);
}
}  // namespace

void NearestGrid::Build(const std::vector<glm::vec3>& positions, const std::vector<uint64_t>& ids,
                        const std::vector<int>& payloads) {
    items_.clear();
    extra_.clear();
    kd_.clear();
    nodes_.clear();
    kdOfPayload_.clear();
    nx_ = nz_ = 0;
    if (positions.empty()) {
        cellStart_.assign(1, 0);
        return;
    }
    glm::vec2 lo(positions[0].x, positions[0].z), hi = lo;
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    // A far-flung item must not make the grid huge: cells grow until there are at most 4 per item.
    float cell = base_;
    const double maxCells = 4.0 * static_cast<double>(positions.size()) + 16.0;
    // Counts in double, so a huge extent cannot overflow an int before the cell size has grown.
    // 100 items allow at most 416 cells.
    auto count = [&](float c) {
        return (std::floor((hi.x - lo.x) / c) + 1.0) * (std::floor((hi.y - lo.y) / c) + 1.0);
    };
    while (count(cell) > maxCells) cell *= 2.f;
    origin_ = lo;
    nx_ = static_cast<int>(std::floor((hi.x - lo.x) / cell)) + 1;
    nz_ = static_cast<int>(std::floor((hi.y - lo.y) / cell)) + 1;
    cell_ = cell;
    Room(cellStart_, static_cast<size_t>(nx_) * static_cast<size_t>(nz_) + 1);
    Room(cellOf_, positions.size());
    Room(items_, positions.size());
    Room(fill_, cellStart_.capacity());
    Room(kd_, positions.size());
    Room(nodes_, 2 * positions.size() / kKdLeaf + 2);
    Room(kdOfPayload_, 4 * positions.size() + 16);
    cellStart_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(nz_) + 1, 0);
    cellOf_.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        cellOf_[i] = CellZ(positions[i].z) * nx_ + CellX(positions[i].x);
        ++cellStart_[static_cast<size_t>(cellOf_[i]) + 1];
    }
    // Counts were stored one slot ahead, so the running sum makes cell c span cellStart_[c] to
    // cellStart_[c + 1]. Counts of 2, 0 and 3 become 0, 2, 2, 5.
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    items_.resize(positions.size());
    // A copy serves as write cursors, because advancing cellStart_ itself would destroy the
    // ranges.
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < positions.size(); ++i)
        items_[static_cast<size_t>(fill_[static_cast<size_t>(cellOf_[i])]++)] = {positions[i], ids[i], payloads[i]};
    // The tree gets its own copy since BuildKd reorders it, which would break the cell order of
    // items_.
    kd_.assign(items_.begin(), items_.end());
    nodes_.clear();
    BuildKd(0, static_cast<int>(kd_.size()));
    int maxPayload = -1;
    for (const Item& it : kd_) maxPayload = std::max(maxPayload, it.payload);
    kdOfPayload_.clear();
    // Payloads far larger than the item count leave the table empty rather than huge. Negative
    // ones get no entry, and among duplicates the last wins.
    if (maxPayload >= 0 && static_cast<size_t>(maxPayload) < 4 * kd_.size() + 16) {
        kdOfPayload_.assign(static_cast<size_t>(maxPayload) + 1, -1);
        for (size_t i = 0; i < kd_.size(); ++i)
            if (kd_[i].payload >= 0) kdOfPayload_[static_cast<size_t>(kd_[i].payload)] = static_cast<int>(i);
    }
}

// Covers kd_[lo, hi), which must not be empty, as its first item seeds the box. Leaves keep -1 for
// both children.
int NearestGrid::BuildKd(int lo, int hi) {
    const int self = static_cast<int>(nodes_.size());
    Node n{kd_[static_cast<size_t>(lo)].pos.x, kd_[static_cast<size_t>(lo)].pos.z, kd_[static_cast<size_t>(lo)].pos.x,
           kd_[static_cast<size_t>(lo)].pos.z, lo, hi, -1, -1};
    for (int i = lo + 1; i < hi; ++i) {
        const glm::vec3& p = kd_[static_cast<size_t>(i)].pos;
        n.x0 = std::min(n.x0, p.x);
        n.z0 = std::min(n.z0, p.z);
        n.x1 = std::max(n.x1, p.x);
        n.z1 = std::max(n.z1, p.z);
    }
    nodes_.push_back(n);
    if (hi - lo <= kKdLeaf) return self;
    // Split the longer side at the median: halves of equal count keep the depth at log n, duplicates or not.
    const int mid = lo + (hi - lo) / 2;
    const bool onX = n.x1 - n.x0 >= n.z1 - n.z0;
    std::nth_element(kd_.begin() + lo, kd_.begin() + mid, kd_.begin() + hi, [onX](const Item& a, const Item& b) {
        return onX ? a.pos.x < b.pos.x : a.pos.z < b.pos.z;
    });
    const int left = BuildKd(lo, mid);
    const int right = BuildKd(mid, hi);
    // Written by index after the recursion, since nodes_ may have reallocated while the children
    // were added.
    nodes_[static_cast<size_t>(self)].left = left;
    nodes_[static_cast<size_t>(self)].right = right;
    return self;
}

void NearestGrid::Insert(const glm::vec3& pos, uint64_t id, int payload) { extra_.push_back({pos, id, payload}); }
