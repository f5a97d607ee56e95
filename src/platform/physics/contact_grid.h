#pragma once
// A uniform grid over the ground plane (x, z) holding the contact volumes' bounds. Moving a volume
// touches the grid only when it crosses into other cells, and the overlapping pairs are gathered cell
// by cell each step, so crowds of small moving volumes cost about what their neighbourhoods hold.
// Volumes spanning many cells (or with unusable bounds) are kept in a list of their own and tested
// against everything.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

class Collider;

class ContactGrid {
public:
    explicit ContactGrid(float cellSize = 2.f, int largeSpan = 16);

    // Returns the handle the volume is known by until Remove.
    int Insert(Collider* c, const glm::vec3& min, const glm::vec3& max);
    void Move(int handle, const glm::vec3& min, const glm::vec3& max);
    void Remove(int handle);
    size_t size() const { return live_; }

    // Every pair of volumes whose bounds overlap (touching included), each pair once, in no set order.
    template <class F> void ForEachOverlap(F&& f);
    // Every volume whose bounds overlap the box, each once.
    template <class F> void Query(const glm::vec3& min, const glm::vec3& max, F&& f);

private:
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Range&) const = default;
    };
    struct Entry {
        Collider* collider = nullptr;
        glm::vec3 min{0.f}, max{0.f};
        Range cells;
        bool large = false;
        bool live = false;
        uint32_t stamp = 0;  // last query that reported it
        int cellIds[4] = {-1, -1, -1, -1};  // where its copies are, for volumes in up to four cells
    };
    // A cell keeps copies of its volumes' bounds, so the pair loop reads them in order.
    struct Item {
        glm::vec3 min, max;
        int x0, z0;  // the volume's first cell, to report a pair in one cell only
        int handle;
    };
    struct Cell {
        int x = 0, z = 0;
        std::vector<Item> items;
    };
    static bool Overlap(const Item& a, const Item& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.z <= b.max.z && b.min.z <= a.max.z &&
               a.min.y <= b.max.y && b.min.y <= a.max.y;
    }

    static bool Overlap(const Entry& a, const Entry& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
               a.min.z <= b.max.z && b.min.z <= a.max.z;
    }
    bool RangeOf(const glm::vec3& min, const glm::vec3& max, Range& r) const;  // false: a large volume
    int CellIndex(int x, int z);                                               // creates the cell
    const Cell* FindCell(int x, int z) const;
    void Link(int handle);
    void Unlink(int handle);

    float inv_;
    int largeSpan_;
    std::vector<Entry> entries_;
    std::vector<int> free_;
    std::vector<Cell> cells_;
    std::unordered_map<uint64_t, int> cellIndex_;
    std::vector<int> large_;
    size_t live_ = 0;
    uint32_t stamp_ = 0;
};

template <class F> void ContactGrid::ForEachOverlap(F&& f) {
    for (const Cell& cell : cells_) {
        const Item* items = cell.items.data();
        const size_t n = cell.items.size();
        for (size_t i = 0; i < n; ++i) {
            const Item& a = items[i];
            for (size_t j = i + 1; j < n; ++j) {
                const Item& b = items[j];
                if (!Overlap(a, b)) continue;
                // A pair sharing several cells is reported by the first cell of the part they share.
                if (std::max(a.x0, b.x0) != cell.x || std::max(a.z0, b.z0) != cell.z) continue;
                f(entries_[static_cast<size_t>(a.handle)].collider, entries_[static_cast<size_t>(b.handle)].collider);
            }
        }
    }
    for (size_t i = 0; i < large_.size(); ++i) {
        const Entry& a = entries_[static_cast<size_t>(large_[i])];
        for (const Entry& b : entries_) {
            if (!b.live || &a == &b || (b.large && &b < &a)) continue;  // two large volumes meet once
            if (Overlap(a, b)) f(a.collider, b.collider);
        }
    }
}

template <class F> void ContactGrid::Query(const glm::vec3& min, const glm::vec3& max, F&& f) {
    Entry probe;
    probe.min = min;
    probe.max = max;
    ++stamp_;
    Range r;
    if (RangeOf(min, max, r)) {
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) {
                const Cell* cell = FindCell(x, z);
                if (!cell) continue;
                for (const Item& item : cell->items) {
                    Entry& e = entries_[static_cast<size_t>(item.handle)];
                    if (e.stamp == stamp_) continue;
                    e.stamp = stamp_;
                    if (Overlap(e, probe)) f(e.collider);
                }
            }
    } else {
        for (Entry& e : entries_)
            if (e.live && !e.large && Overlap(e, probe)) f(e.collider);
    }
    for (int h : large_) {
        const Entry& e = entries_[static_cast<size_t>(h)];
        if (Overlap(e, probe)) f(e.collider);
    }
}
