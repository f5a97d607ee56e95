#include "zombie/core/nearest_grid.h"

void NearestGrid::Build(const std::vector<glm::vec3>& positions, const std::vector<uint64_t>& ids,
                        const std::vector<int>& payloads) {
    items_.clear();
    extra_.clear();
    kd_.clear();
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
    auto count = [&](float c) {
        return (std::floor((hi.x - lo.x) / c) + 1.0) * (std::floor((hi.y - lo.y) / c) + 1.0);
    };
    while (count(cell) > maxCells) cell *= 2.f;
    origin_ = lo;
    nx_ = static_cast<int>(std::floor((hi.x - lo.x) / cell)) + 1;
    nz_ = static_cast<int>(std::floor((hi.y - lo.y) / cell)) + 1;
    cell_ = cell;
    cellStart_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(nz_) + 1, 0);
    cellOf_.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        cellOf_[i] = CellZ(positions[i].z) * nx_ + CellX(positions[i].x);
        ++cellStart_[static_cast<size_t>(cellOf_[i]) + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    items_.resize(positions.size());
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < positions.size(); ++i)
        items_[static_cast<size_t>(fill_[static_cast<size_t>(cellOf_[i])]++)] = {positions[i], ids[i], payloads[i]};
    kd_.resize(items_.size());
    for (size_t i = 0; i < kd_.size(); ++i) kd_[i] = static_cast<int>(i);
    BuildKd(0, static_cast<int>(kd_.size()), 0);
}

void NearestGrid::BuildKd(int lo, int hi, int depth) {
    if (hi - lo <= kKdLeaf) return;
    const int mid = lo + (hi - lo) / 2;
    const bool onX = depth % 2 == 0;
    std::nth_element(kd_.begin() + lo, kd_.begin() + mid, kd_.begin() + hi, [&](int a, int b) {
        const glm::vec3& pa = items_[static_cast<size_t>(a)].pos;
        const glm::vec3& pb = items_[static_cast<size_t>(b)].pos;
        return onX ? pa.x < pb.x : pa.z < pb.z;
    });
    BuildKd(lo, mid, depth + 1);
    BuildKd(mid + 1, hi, depth + 1);
}

void NearestGrid::Insert(const glm::vec3& pos, uint64_t id, int payload) { extra_.push_back({pos, id, payload}); }
