#include "platform/physics/contact_grid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr float kMaxCoord = ContactGrid::kMaxCoord;

int FloorToInt(float x) {
    int i = static_cast<int>(x);
    return x < static_cast<float>(i) ? i - 1 : i;
}
}  // namespace

ContactGrid::ContactGrid(float cellSize, int largeSpan) : inv_(1.f / cellSize), largeSpan_(largeSpan) {
    // Everything a busy world needs is taken at once: the lists of the cells a crowd fills, the table that
    // finds them and the free lists, so that play allocates only past these sizes.
    slotKey_.assign(4 * kReservedCells, 0);
    slotCell_.assign(4 * kReservedCells, -1);
    for (size_t k = 1; k < kListClasses; ++k)
        for (size_t i = 0; i < kReservedLists[k]; ++i) lists_[k].push_back(MakeList(k));
    ReserveCells(kReservedCells);
    entries_.reserve(kReservedHandles);
    bounds_.reserve(kReservedHandles);
    free_.reserve(kReservedHandles);
    large_.reserve(64);
}

std::vector<ContactGrid::Item> ContactGrid::MakeList(size_t k) {
    // Every list made can wait in its pool at the same time, so giving one back never grows the pool.
    ++made_[k];
    if (lists_[k].capacity() < made_[k]) lists_[k].reserve(std::max(2 * lists_[k].capacity(), made_[k]));
    std::vector<Item> items;
    items.reserve(kClassItems[k]);
    return items;
}

void ContactGrid::ReserveCells(size_t cells) {
    if (cells <= cellsReserved_) return;
    cellsReserved_ = cells;
    cells_.reserve(cells);
    freeCells_.reserve(cells);
    // The shortest lists: one for every cell, held by a cell or waiting.
    while (made_[0] < cells) lists_[0].push_back(MakeList(0));
    // The table stays at most a quarter full at that many cells, so it does not grow while they fill.
    while (slotCell_.size() < 4 * cells) TableGrow();
}

bool ContactGrid::RangeOf(const glm::vec3& min, const glm::vec3& max, Range& r) const {
    // NaN fails every comparison, so bounds that are not numbers end up large too (and meet nothing).
    if (!(min.x >= -kMaxCoord && min.z >= -kMaxCoord && max.x <= kMaxCoord && max.z <= kMaxCoord && min.x <= max.x &&
          min.z <= max.z))
        return false;
    r.x0 = FloorToInt(min.x * inv_);
    r.z0 = FloorToInt(min.z * inv_);
    r.x1 = FloorToInt(max.x * inv_);
    r.z1 = FloorToInt(max.z * inv_);
    return r.x1 - r.x0 < largeSpan_ && r.z1 - r.z0 < largeSpan_;
}

void ContactGrid::TableGrow() {
    std::vector<uint64_t> keys;
    std::vector<int> cells;
    keys.swap(slotKey_);
    cells.swap(slotCell_);
    const size_t n = cells.empty() ? 256 : cells.size() * 2;
    slotKey_.assign(n, 0);
    slotCell_.assign(n, -1);
    tableUsed_ = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] >= 0) TableInsert(keys[i], cells[i]);
}

void ContactGrid::TableInsert(uint64_t key, int cell) {
    if (2 * (tableUsed_ + 1) > slotCell_.size()) TableGrow();
    const size_t mask = slotCell_.size() - 1;
    size_t i = Home(key);
    while (slotCell_[i] >= 0) i = (i + 1) & mask;
    slotKey_[i] = key;
    slotCell_[i] = cell;
    ++tableUsed_;
}

void ContactGrid::TableErase(uint64_t key) {
    if (slotCell_.empty()) return;
    const size_t mask = slotCell_.size() - 1;
    size_t i = Home(key);
    while (slotCell_[i] >= 0 && slotKey_[i] != key) i = (i + 1) & mask;
    if (slotCell_[i] < 0) return;
    // Shift back every later entry of the run that may sit in the hole: its home is not in (hole, it].
    size_t hole = i;
    for (size_t j = (i + 1) & mask; slotCell_[j] >= 0; j = (j + 1) & mask) {
        const size_t home = Home(slotKey_[j]);
        const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (between) continue;
        slotKey_[hole] = slotKey_[j];
        slotCell_[hole] = slotCell_[j];
        hole = j;
    }
    slotCell_[hole] = -1;
    --tableUsed_;
}

int ContactGrid::FindCellIndex(int x, int z) const {
    if (slotCell_.empty()) return -1;
    const uint64_t key = Key(x, z);
    const size_t mask = slotCell_.size() - 1;
    for (size_t i = Home(key); slotCell_[i] >= 0; i = (i + 1) & mask)
        if (slotKey_[i] == key) return slotCell_[i];
    return -1;
}

int ContactGrid::CellIndex(int x, int z) {
    if (int found = FindCellIndex(x, z); found >= 0) return found;
    int index;
    if (!freeCells_.empty()) {
        index = freeCells_.back();
        freeCells_.pop_back();
        cells_[static_cast<size_t>(index)].x = x;
        cells_[static_cast<size_t>(index)].z = z;
    } else {
        index = static_cast<int>(cells_.size());
        cells_.push_back({x, z, {}});
    }
    // The shortest list waiting; past those, a new one of the shortest class.
    std::vector<Item>& items = cells_[static_cast<size_t>(index)].items;
    for (std::vector<std::vector<Item>>& pool : lists_)
        if (!pool.empty()) {
            items.swap(pool.back());
            pool.pop_back();
            break;
        }
    if (items.capacity() == 0) items = MakeList(0);
    TableInsert(Key(x, z), index);
    return index;
}

size_t ContactGrid::ClassOf(size_t capacity) {
    size_t k = 0;
    while (k + 1 < kListClasses && capacity >= kClassItems[k + 1]) ++k;
    return k;
}

void ContactGrid::ReturnList(std::vector<Item>& items) {
    items.clear();
    if (items.capacity() > 0) lists_[ClassOf(items.capacity())].push_back(std::move(items));
    items = std::vector<Item>();
}

const ContactGrid::Cell* ContactGrid::FindCell(int x, int z) const {
    const int i = FindCellIndex(x, z);
    return i < 0 ? nullptr : &cells_[static_cast<size_t>(i)];
}

void ContactGrid::ReleaseCell(int index) {
    Cell& cell = cells_[static_cast<size_t>(index)];
    TableErase(Key(cell.x, cell.z));
    cell.layers = 0;
    ReturnList(cell.items);
    freeCells_.push_back(index);
}

void ContactGrid::Link(int handle) {
    Entry& e = entries_[static_cast<size_t>(handle)];
    if (e.large) {
        large_.push_back(handle);
        return;
    }
    bounds_[static_cast<size_t>(handle)].x0 = e.cells.x0;
    bounds_[static_cast<size_t>(handle)].z0 = e.cells.z0;
    const Item item{handle, e.layer};
    for (int x = e.cells.x0; x <= e.cells.x1; ++x)
        for (int z = e.cells.z0; z <= e.cells.z1; ++z) LinkCell(item, x, z);
}

void ContactGrid::Unlink(int handle) {
    Entry& e = entries_[static_cast<size_t>(handle)];
    if (e.large) {
        std::erase(large_, handle);
        return;
    }
    for (int x = e.cells.x0; x <= e.cells.x1; ++x)
        for (int z = e.cells.z0; z <= e.cells.z1; ++z) UnlinkCell(handle, x, z);
}

int ContactGrid::Insert(Collider* c, const glm::vec3& min, const glm::vec3& max, int layer) {
    int handle;
    if (!free_.empty()) {
        handle = free_.back();
        free_.pop_back();
    } else {
        handle = static_cast<int>(entries_.size());
        entries_.emplace_back();
        bounds_.emplace_back();
    }
    Entry& e = entries_[static_cast<size_t>(handle)];
    e = Entry{};
    e.collider = c;
    bounds_[static_cast<size_t>(handle)] = {min, max};
    e.layer = layer & 31;
    e.live = true;
    Range r;
    e.large = !RangeOf(min, max, r);
    SetCells(e, e.large ? Range{} : r);
    Link(handle);
    ++live_;
    if (2 * live_ > cellsReserved_) ReserveCells(3 * live_);
    return handle;
}

void ContactGrid::SetCells(Entry& e, const Range& r) {
    e.cells = r;
    e.edges = {static_cast<float>(r.x0), static_cast<float>(r.x0 + 1), static_cast<float>(r.z0), static_cast<float>(r.z0 + 1),
               static_cast<float>(r.x1), static_cast<float>(r.x1 + 1), static_cast<float>(r.z1), static_cast<float>(r.z1 + 1)};
}

void ContactGrid::LinkCell(const Item& item, int x, int z) {
    Cell& cell = cells_[static_cast<size_t>(CellIndex(x, z))];
    std::vector<Item>& items = cell.items;
    if (items.size() == items.capacity()) {
        // A full list is exchanged for a longer one waiting, or else for a new one of the next class, and
        // waits in its place. Only a list of the longest class grows where it is.
        const size_t from = ClassOf(items.capacity());
        if (from + 1 < kListClasses) {
            std::vector<Item> longer;
            for (size_t k = from + 1; k < kListClasses; ++k) {
                if (lists_[k].empty()) continue;
                longer.swap(lists_[k].back());
                lists_[k].pop_back();
                break;
            }
            if (longer.capacity() == 0) longer = MakeList(from + 1);
            longer.assign(items.begin(), items.end());
            items.swap(longer);
            ReturnList(longer);
        }
    }
    auto at = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.layer > item.layer; });
    items.insert(at, item);
    cell.layers |= 1u << (item.layer & 31);
}

void ContactGrid::UnlinkCell(int handle, int x, int z) {
    const int index = FindCellIndex(x, z);
    if (index < 0) return;
    Cell& cell = cells_[static_cast<size_t>(index)];
    std::vector<Item>& items = cell.items;
    auto it = std::find_if(items.begin(), items.end(), [handle](const Item& i) { return i.handle == handle; });
    if (it == items.end()) return;
    const int layer = it->layer;
    it = items.erase(it);  // keeps the layer groups together
    // The layer stays in the mask while an item of it is left beside the one removed.
    bool left = (it != items.end() && it->layer == layer) || (it != items.begin() && std::prev(it)->layer == layer);
    if (!left) cell.layers &= ~(1u << (layer & 31));
    if (items.empty()) ReleaseCell(index);
}

void ContactGrid::MoveAcross(int handle, const glm::vec3& min, const glm::vec3& max) {
    Entry& e = entries_[static_cast<size_t>(handle)];
    Range r;
    bool large = !RangeOf(min, max, r);
    if (large == e.large && (large || r == e.cells)) return;
    if (!large && !e.large) {
        // Across cells: it leaves the cells it no longer covers and enters the ones it now does; in the
        // cells it stays in, it stays as it was.
        const Range old = e.cells;
        auto covers = [](const Range& c, int x, int z) { return x >= c.x0 && x <= c.x1 && z >= c.z0 && z <= c.z1; };
        for (int x = old.x0; x <= old.x1; ++x)
            for (int z = old.z0; z <= old.z1; ++z)
                if (!covers(r, x, z)) UnlinkCell(handle, x, z);
        SetCells(e, r);
        bounds_[static_cast<size_t>(handle)].x0 = r.x0;
        bounds_[static_cast<size_t>(handle)].z0 = r.z0;
        const Item item{handle, e.layer};
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z)
                if (!covers(old, x, z)) LinkCell(item, x, z);
        return;
    }
    Unlink(handle);
    e.large = large;
    SetCells(e, large ? Range{} : r);
    Link(handle);
}

void ContactGrid::Remove(int handle) {
    Unlink(handle);
    Entry& e = entries_[static_cast<size_t>(handle)];
    e.live = false;
    e.large = false;
    e.collider = nullptr;
    SetCells(e, Range{});
    free_.push_back(handle);
    --live_;
}
