#pragma once
// A uniform grid over the ground plane (x, z) holding the contact volumes' bounds. Moving a volume
// touches the grid only when it crosses into other cells, and the overlapping pairs are gathered cell
// by cell each step, so crowds of small moving volumes cost about what their neighbourhoods hold.
// Volumes spanning many cells (or with unusable bounds) are kept in a list of their own and tested
// against everything. Each volume has a layer (0..31); pairs are looked for only between layers that
// meet, so a crowd of volumes on a layer that ignores itself costs no pair tests among them.
// A cell that empties hands its list back, to wait by its length for the next cell a volume enters or for
// a crowded cell that fills its own, and cells are found through an open-addressed table. Lists, cells and
// table are made ahead for about twice as many cells as there are volumes, when volumes are added, and
// whatever is made is kept: a crowd walking into new streets allocates nothing while it moves.
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class Collider;

class ContactGrid {
public:
    explicit ContactGrid(float cellSize = 2.f, int largeSpan = 16);

    // Returns the handle the volume is known by until Remove.
    int Insert(Collider* c, const glm::vec3& min, const glm::vec3& max, int layer = 0);
    void Move(int handle, const glm::vec3& min, const glm::vec3& max) {
        const size_t h = static_cast<size_t>(handle);
        bounds_[h].min = min;
        bounds_[h].max = max;
        // Most moves end in the cells they started from.
        if (!entries_[h].large && InCells(entries_[h], min, max)) return;
        MoveAcross(handle, min, max);
    }
    void Remove(int handle);
    size_t size() const { return live_; }

    // Cell coordinates stay far inside int range; bounds beyond this are treated as large.
    static constexpr float kMaxCoord = 1e6f;

    // Every pair of volumes whose bounds overlap (touching included) and whose layers meet (bit b of
    // meets[a]), each pair once, in no set order.
    using LayerMatrix = std::array<uint32_t, 32>;
    template <class F> void ForEachOverlap(const LayerMatrix& meets, F&& f);
    // Every volume whose bounds overlap the box, each once.
    template <class F> void Query(const glm::vec3& min, const glm::vec3& max, F&& f);

private:
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Range&) const = default;
    };
    struct Entry {
        Collider* collider = nullptr;
        Range cells;
        std::array<float, 8> edges{};  // the cells' edges, in cells: x0, x0 + 1, z0, z0 + 1, x1, x1 + 1, z1, z1 + 1
        int layer = 0;
        bool large = false;
        bool live = false;
        uint32_t stamp = 0;  // last query that reported it
    };
    // A volume's bounds, kept apart from the rest and packed by handle for the pair loop.
    struct Bounds {
        glm::vec3 min{0.f}, max{0.f};
        int x0 = 0, z0 = 0;  // the volume's first cell, to report a pair in one cell only
    };
    // A cell's volumes, grouped by layer.
    struct Item {
        int handle;
        int layer;
    };
    struct Cell {
        int x = 0, z = 0;
        std::vector<Item> items;
        uint32_t layers = 0;  // the layers its items are on: a cell whose layers do not meet is passed over
    };
    // Whether any two of these layers (a layer with itself included) meet.
    static bool AnyMeet(const LayerMatrix& meets, uint32_t layers) {
        for (uint32_t rest = layers; rest; rest &= rest - 1)
            if (meets[static_cast<size_t>(std::countr_zero(rest))] & layers) return true;
        return false;
    }
    static bool Overlap(const Bounds& a, const Bounds& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.z <= b.max.z && b.min.z <= a.max.z &&
               a.min.y <= b.max.y && b.min.y <= a.max.y;
    }

    bool RangeOf(const glm::vec3& min, const glm::vec3& max, Range& r) const;  // false: a large volume
    // Whether RangeOf would give the entry's cells for these bounds, and not a large volume.
    bool InCells(const Entry& e, const glm::vec3& min, const glm::vec3& max) const;
    static void SetCells(Entry& e, const Range& r);
    void MoveAcross(int handle, const glm::vec3& min, const glm::vec3& max);  // bounds_ already set
    int CellIndex(int x, int z);                                               // creates the cell
    int FindCellIndex(int x, int z) const;                                     // -1: no such cell
    const Cell* FindCell(int x, int z) const;
    void ReleaseCell(int index);  // an emptied cell leaves the table; its list waits for the next cell
    static size_t ClassOf(size_t capacity);
    void ReturnList(std::vector<Item>& items);  // leaves items without storage
    std::vector<Item> MakeList(size_t k);       // a new list of class k, with room to wait in its pool
    void ReserveCells(size_t cells);            // lists, cells and table for this many cells at once

    // The cell table: keys (x, z) packed in 64 bits, open addressing with linear probing, a power of two
    // long and at most half full; deletion shifts the run back, so no tombstones pile up.
    static uint64_t Key(int x, int z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    size_t Home(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slotCell_.size() - 1);
    }
    void TableInsert(uint64_t key, int cell);
    void TableErase(uint64_t key);
    void TableGrow();
    void Link(int handle);
    void Unlink(int handle);
    void LinkCell(const Item& item, int x, int z);  // into its layer's group
    void UnlinkCell(int handle, int x, int z);

    // What is reserved when the grid is made: cells with their lists, and volumes. Past that, the cells
    // reserved are kept at least twice the volumes, growing to three times when they fall behind.
    static constexpr size_t kReservedCells = 1024;
    static constexpr size_t kReservedHandles = 4096;
    // Cell lists wait in classes by length: a new cell takes the shortest, a cell that fills its list
    // exchanges it for a longer one, and an emptied cell's list goes back to its class.
    static constexpr size_t kListClasses = 4;
    static constexpr std::array<size_t, kListClasses> kClassItems{32, 64, 128, 256};
    static constexpr std::array<size_t, kListClasses> kReservedLists{kReservedCells, 256, 128, 32};

    float inv_;
    int largeSpan_;
    std::vector<Entry> entries_;
    std::vector<Bounds> bounds_;  // by handle
    std::vector<int> free_;
    std::vector<Cell> cells_;      // live and released cells; a released one holds no items
    std::vector<int> freeCells_;   // released cells, for reuse
    std::array<std::vector<std::vector<Item>>, kListClasses> lists_;  // lists no cell holds, by class
    std::array<size_t, kListClasses> made_{};  // lists made in each class, none ever given back
    size_t cellsReserved_ = 0;
    std::vector<uint64_t> slotKey_;
    std::vector<int> slotCell_;    // -1: empty slot
    size_t tableUsed_ = 0;
    std::vector<int> large_;
    size_t live_ = 0;
    uint32_t stamp_ = 0;
};

inline bool ContactGrid::InCells(const Entry& e, const glm::vec3& min, const glm::vec3& max) const {
    // The cell of v is k exactly when k <= v < k + 1 (cell numbers are far inside float's exact integers).
    const float x0 = min.x * inv_, z0 = min.z * inv_, x1 = max.x * inv_, z1 = max.z * inv_;
    const auto& g = e.edges;
    return x0 >= g[0] && x0 < g[1] && z0 >= g[2] && z0 < g[3] && x1 >= g[4] && x1 < g[5] && z1 >= g[6] && z1 < g[7] &&
           min.x <= max.x && min.z <= max.z && min.x >= -kMaxCoord && min.z >= -kMaxCoord && max.x <= kMaxCoord &&
           max.z <= kMaxCoord;
}

template <class F> void ContactGrid::ForEachOverlap(const LayerMatrix& meets, F&& f) {
    // A cell's items are grouped by layer; the groups' bounds are found once per cell.
    struct Group {
        uint32_t begin, end;
        int layer;
    };
    std::array<Group, 32> groups;
    for (const Cell& cell : cells_) {
        if (cell.items.size() < 2 || !AnyMeet(meets, cell.layers)) continue;
        const Item* items = cell.items.data();
        const size_t n = cell.items.size();
        size_t groupCount = 0;
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && items[j].layer == items[i].layer) ++j;
            groups[groupCount++] = {static_cast<uint32_t>(i), static_cast<uint32_t>(j), items[i].layer};
            i = j;
        }
        for (size_t ga = 0; ga < groupCount; ++ga) {
            const size_t a0 = groups[ga].begin, a1 = groups[ga].end;
            const uint32_t meetsA = meets[static_cast<size_t>(groups[ga].layer)];
            for (size_t gb = ga; gb < groupCount; ++gb) {
                const size_t b0 = groups[gb].begin, b1 = groups[gb].end;
                if (!((meetsA >> groups[gb].layer) & 1u)) continue;
                for (size_t i = a0; i < a1; ++i) {
                    const Bounds& a = bounds_[static_cast<size_t>(items[i].handle)];
                    for (size_t j = b0 == a0 ? i + 1 : b0; j < b1; ++j) {
                        const Bounds& b = bounds_[static_cast<size_t>(items[j].handle)];
                        if (!Overlap(a, b)) continue;
                        // A pair sharing several cells is reported by the first cell of the part they share.
                        if (std::max(a.x0, b.x0) != cell.x || std::max(a.z0, b.z0) != cell.z) continue;
                        f(entries_[static_cast<size_t>(items[i].handle)].collider,
                          entries_[static_cast<size_t>(items[j].handle)].collider);
                    }
                }
            }
        }
    }
    for (int large : large_) {
        const size_t ia = static_cast<size_t>(large);
        const Entry& a = entries_[ia];
        const uint32_t meetsA = meets[static_cast<size_t>(a.layer)];
        for (size_t ib = 0; ib < entries_.size(); ++ib) {
            const Entry& b = entries_[ib];
            if (!b.live || ib == ia || (b.large && ib < ia)) continue;  // two large volumes meet once
            if (((meetsA >> b.layer) & 1u) && Overlap(bounds_[ia], bounds_[ib])) f(a.collider, b.collider);
        }
    }
}

template <class F> void ContactGrid::Query(const glm::vec3& min, const glm::vec3& max, F&& f) {
    Bounds probe;
    probe.min = min;
    probe.max = max;
    ++stamp_;
    Range r;
    if (RangeOf(min, max, r)) {
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) {
                const Cell* cell = FindCell(x, z);
                if (!cell) continue;  // no volume there
                for (const Item& item : cell->items) {
                    Entry& e = entries_[static_cast<size_t>(item.handle)];
                    if (e.stamp == stamp_) continue;
                    e.stamp = stamp_;
                    if (Overlap(bounds_[static_cast<size_t>(item.handle)], probe)) f(e.collider);
                }
            }
    } else {
        for (size_t h = 0; h < entries_.size(); ++h)
            if (entries_[h].live && !entries_[h].large && Overlap(bounds_[h], probe)) f(entries_[h].collider);
    }
    for (int h : large_)
        if (Overlap(bounds_[static_cast<size_t>(h)], probe)) f(entries_[static_cast<size_t>(h)].collider);
}
