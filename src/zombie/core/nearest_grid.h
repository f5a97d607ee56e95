#pragma once
// A uniform grid over the ground plane for radius queries and a k-d tree for nearest-object queries. Items are
// bucketed by (x, z); distances are full 3D, ties go to the lower id, so answers equal a scan in creation order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

struct NearestList;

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
    int Nearest(const glm::vec3& from, float maxDistSq, Accept&& accept) const {
        return Nearest(from, maxDistSq, -1, accept);
    }
    // The same, tried first on the item of payload `hint` (the last answer, say): a near first guess lets the
    // search leave out most of the tree. The answer does not depend on the hint.
    template <class Accept>
    int Nearest(const glm::vec3& from, float maxDistSq, int hint, Accept&& accept) const;
    // The list.cap nearest items that `accept` takes, into `list` (empty on the call), nearest first, ties to
    // the lower id: the first ones are the nearest, and the last one's distance bounds every item left out.
    static constexpr int kMaxK = 15;
    template <class Accept>
    void NearestK(const glm::vec3& from, NearestList& list, Accept&& accept) const;
    // Every item strictly within `radius`, in id order: visit(payload, distSq).
    template <class Visit>
    void WithinRadius(const glm::vec3& from, float radius, Visit&& visit) const;

private:
    struct Item {
        glm::vec3 pos;
        uint64_t id;
        int payload;
    };
    // The k-d tree's nodes bound their items tightly in (x, z), so a query far from every item reaches only
    // the boxes near the answer, and one inside a cluster only its neighbours. A box is left out only when it
    // lies farther than the best found, so equal distances still meet and the lower id wins as in a scan.
    struct Node {
        float x0, z0, x1, z1;
        int lo, hi;       // items kd_[lo, hi)
        int left, right;  // children; -1 for a leaf
    };
    int BuildKd(int lo, int hi);
    // Walks the tree, nearest box first, handing every item of each opened leaf to consider(item).
    template <class Skip, class Consider>
    void Descend(const glm::vec3& from, Skip&& skip, Consider&& consider) const;
    static float BoxDistSq(const Node& n, const glm::vec3& p) {
        const float dx = std::max(std::max(n.x0 - p.x, p.x - n.x1), 0.f);
        const float dz = std::max(std::max(n.z0 - p.z, p.z - n.z1), 0.f);
        return dx * dx + dz * dz;
    }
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
    std::vector<Item> kd_;            // the items again, in tree order: every node's items side by side
    std::vector<Node> nodes_;         // root first
    std::vector<int> kdOfPayload_;    // payload -> index into kd_ (payloads below 4 n), -1 for none
    mutable std::vector<Item> found_;  // radius query scratch
    mutable int withinDepth_ = 0;      // a visit that asks again gets scratch of its own
    static constexpr int kKdLeaf = 8;
    static constexpr int kMaxDepth = 48;
};

inline int NearestGrid::CellX(float x) const {
    int c = static_cast<int>(std::floor((x - origin_.x) / cell_));
    return c < 0 ? 0 : (c >= nx_ ? nx_ - 1 : c);
}
inline int NearestGrid::CellZ(float z) const {
    int c = static_cast<int>(std::floor((z - origin_.y) / cell_));
    return c < 0 ? 0 : (c >= nz_ ? nz_ - 1 : c);
}

template <class Skip, class Consider>
void NearestGrid::Descend(const glm::vec3& from, Skip&& skip, Consider&& consider) const {
    if (nodes_.empty()) return;
    // Nearest box first; a box is opened unless skip(its squared distance) says nothing in it can count.
    int stack[2 * kMaxDepth + 2];
    float bound[2 * kMaxDepth + 2];
    int sp = 0;
    stack[sp] = 0;
    bound[sp++] = BoxDistSq(nodes_[0], from);
    while (sp > 0) {
        --sp;
        if (skip(bound[sp])) continue;
        const Node& n = nodes_[static_cast<size_t>(stack[sp])];
        if (n.left < 0) {
            for (int i = n.lo; i < n.hi; ++i) consider(kd_[static_cast<size_t>(i)]);
            continue;
        }
        const float bl = BoxDistSq(nodes_[static_cast<size_t>(n.left)], from);
        const float br = BoxDistSq(nodes_[static_cast<size_t>(n.right)], from);
        const bool leftFirst = bl <= br;
        stack[sp] = leftFirst ? n.right : n.left;
        bound[sp++] = leftFirst ? br : bl;
        stack[sp] = leftFirst ? n.left : n.right;
        bound[sp++] = leftFirst ? bl : br;
    }
}

template <class Accept>
int NearestGrid::Nearest(const glm::vec3& from, float maxDistSq, int hint, Accept&& accept) const {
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
    if (hint >= 0 && static_cast<size_t>(hint) < kdOfPayload_.size() && kdOfPayload_[static_cast<size_t>(hint)] >= 0)
        consider(kd_[static_cast<size_t>(kdOfPayload_[static_cast<size_t>(hint)])]);
    Descend(from, [&](float b) { return b > best || !(b < maxDistSq); }, consider);
    return bestPayload;
}

// A short list of the best found so far, kept sorted by (squared distance, id).
struct NearestList {
    struct Entry {
        float dsq;
        uint64_t id;
        int payload;
    };
    Entry e[NearestGrid::kMaxK + 1];
    int n = 0;
    int cap = 1;  // at most NearestGrid::kMaxK + 1
    // The bound past which nothing can enter: an item as far as the last of a full list enters only on a lower id.
    float Worst() const { return n < cap ? std::numeric_limits<float>::infinity() : e[n - 1].dsq; }
    bool Beats(float dsq, uint64_t id) const {
        if (n < cap) return true;
        const Entry& w = e[n - 1];
        return dsq < w.dsq || (dsq == w.dsq && id < w.id);
    }
    void Add(float dsq, uint64_t id, int payload) {
        int i = n < cap ? n++ : n - 1;
        while (i > 0 && (dsq < e[i - 1].dsq || (dsq == e[i - 1].dsq && id < e[i - 1].id))) {
            e[i] = e[i - 1];
            --i;
        }
        e[i] = {dsq, id, payload};
    }
};

template <class Accept>
void NearestGrid::NearestK(const glm::vec3& from, NearestList& list, Accept&& accept) const {
    auto consider = [&](const Item& it) {
        const glm::vec3 d = it.pos - from;
        const float dsq = glm::dot(d, d);
        if (!(dsq < std::numeric_limits<float>::infinity())) return;
        if (!list.Beats(dsq, it.id) || !accept(it.payload, dsq)) return;
        list.Add(dsq, it.id, it.payload);
    };
    for (const Item& it : extra_) consider(it);
    Descend(from, [&](float b) { return b > list.Worst(); }, consider);
}

template <class Visit>
void NearestGrid::WithinRadius(const glm::vec3& from, float radius, Visit&& visit) const {
    const float r2 = radius * radius;
    // Copied out: a visit may change what the caller later rebuilds.
    std::vector<Item> own;
    std::vector<Item>& found = withinDepth_ == 0 ? found_ : own;
    found.clear();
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
    ++withinDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{withinDepth_};
    for (const Item& it : found) {
        glm::vec3 d = it.pos - from;
        visit(it.payload, glm::dot(d, d));
    }
}
