/*
 * Bakes a flat ground rectangle, with yawed boxes cut out of it, into a tiled Detour navmesh.
 * Build validates the input, derives one Recast configuration for the whole bake and lets several
 * threads claim tiles by number; BuildTile runs the Recast stages for one tile and returns its
 * serialized data. The threads read common settings, count through atomics and write to separate
 * slots of the results, so they need no lock. After they are joined, the calling thread checks the
 * results and adds the tiles to the mesh; one failed tile fails the bake.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr unsigned short kWalkFlag = 1;

// Keeps Recast's first error line for the caller instead of printing it.
class BakeContext : public rcContext {
public:
    // Logging must be on: rcContext doesn't call doLog otherwise, and firstError would stay empty.
    BakeContext() : rcContext(true) {}
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

// Recast objects must go back through their matching rcFree function, not delete. These deleters
// let unique_ptr do that on the early returns of BuildTile.
struct HeightfieldDel { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactDel { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourDel { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshDel { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailDel { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

// A box's footprint on the ground plane plus the height band in which it blocks a standing agent.
struct Footprint {
    float verts[12];  // 4 corners, x y z each (y unused by Recast's marking)
    float minX, maxX, minZ, maxZ;
    float hmin, hmax;
};

// Has three outcomes: error set; no error and null data, for a tile with nothing to walk on; or
// data with its size and polygon count.
struct TileResult {
    unsigned char* data = nullptr;  // dtAlloc'd; owned by the navmesh once added
    int size = 0;
    int polys = 0;
    std::string error;
};

struct BakeSettings {
    rcConfig base{};
    float tileWorld = 0;
    glm::vec3 origin{0.f};
};

bool Finite(float v) { return std::isfinite(v); }

// Returns the first problem found, or an empty string for usable input. Finite is tested beside
// each range because comparisons with NaN are false, so v <= 0 alone would let NaN through.
std::string Validate(const NavBuildInput& in) {
    auto positive = [](const char* name, float v) -> std::string {
        if (!Finite(v) || v <= 0) return fmt::format("{} must be positive (got {})", name, v);
        return {};
    };
    for (auto [name, v] : {std::pair{"agentRadius", in.agentRadius}, std::pair{"agentHeight", in.agentHeight},
                           std::pair{"cellSize", in.cellSize}, std::pair{"tileSize", in.tileSize}})
        if (auto e = positive(name, v); !e.empty()) return e;
    if (!Finite(in.agentClimb) || in.agentClimb < 0)
        return fmt::format("agentClimb must be >= 0 (got {})", in.agentClimb);
    if (!Finite(in.cellHeight) || in.cellHeight < 0)
        return fmt::format("cellHeight must be >= 0 (got {})", in.cellHeight);
    if (!Finite(in.groundY) || !Finite(in.groundMin.x) || !Finite(in.groundMin.y) || !Finite(in.groundMax.x) ||
        !Finite(in.groundMax.y))
        return "ground rectangle has a non-finite coordinate";
    if (in.groundMax.x <= in.groundMin.x || in.groundMax.y <= in.groundMin.y)
        return fmt::format("ground rectangle is empty ({},{})..({},{})", in.groundMin.x, in.groundMin.y,
                           in.groundMax.x, in.groundMax.y);
    // With cells of 0.25 the smallest tile is 2 units. Build keeps the same minimum of 8 cells
    // when it rounds the tile size.
    if (in.tileSize < in.cellSize * 8)
        return fmt::format("tileSize {} is under 8 cells of {}", in.tileSize, in.cellSize);
    for (size_t i = 0; i < in.obstacles.size(); ++i) {
        const auto& b = in.obstacles[i];
        bool ok = Finite(b.yawDegrees);
        for (int k = 0; k < 3; ++k) ok = ok && Finite(b.center[k]) && Finite(b.halfExtents[k]) && b.halfExtents[k] >= 0;
        if (!ok) return fmt::format("obstacles[{}] has a negative or non-finite value", i);
    }
    return {};
}

// Only yaw is applied, so the box stays upright and its height band needs no rotation. For an
// agent 2 high, a box with its underside at 3 has hmin 1 and leaves ground at 0 walkable; one with
// its underside at 1.5 has hmin -0.5 and blocks it.
Footprint MakeFootprint(const NavObstacleBox& b, float agentHeight) {
    Footprint f{};
    glm::quat q = glm::angleAxis(glm::radians(b.yawDegrees), glm::vec3(0, 1, 0));
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    // The bounds start inverted so that the first corner sets all four. A box with half extents 2
    // in x and 1 in z, turned 90 degrees, ends up reaching 1 in x and 2 in z.
    f.minX = f.minZ = INFINITY;
    f.maxX = f.maxZ = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        glm::vec3 c = b.center + q * glm::vec3(sx[i] * b.halfExtents.x, 0, sz[i] * b.halfExtents.z);
        f.verts[i * 3 + 0] = c.x;
        f.verts[i * 3 + 1] = b.center.y;
        f.verts[i * 3 + 2] = c.z;
        f.minX = std::min(f.minX, c.x);
        f.maxX = std::max(f.maxX, c.x);
        f.minZ = std::min(f.minZ, c.z);
        f.maxZ = std::max(f.maxZ, c.z);
    }
    // An agent standing up to its height below the box's underside cannot fit beneath it.
    f.hmin = b.center.y - b.halfExtents.y - agentHeight;
    f.hmax = b.center.y + b.halfExtents.y;
    return f;
}

TileResult BuildTile(const BakeSettings& s, const NavBuildInput& in, const std::vector<Footprint>& boxes, int tx,
                     int ty) {
    TileResult out;
    BakeContext ctx;
    rcConfig cfg = s.base;
    // The tile is baked with a margin of its neighbours' ground. Without it, erosion would treat
    // the tile's edge as a wall and leave a gap between adjoining tiles.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = s.origin.x + static_cast<float>(tx) * s.tileWorld - border;
    cfg.bmin[1] = s.origin.y;
    cfg.bmin[2] = s.origin.z + static_cast<float>(ty) * s.tileWorld - border;
    cfg.bmax[0] = s.origin.x + static_cast<float>(tx + 1) * s.tileWorld + border;
    cfg.bmax[1] = in.groundY + in.agentHeight + 1.f;
    cfg.bmax[2] = s.origin.z + static_cast<float>(ty + 1) * s.tileWorld + border;

    // Rasterize the part of the ground inside this tile (with its border).
    const float x0 = std::max(in.groundMin.x, cfg.bmin[0]), x1 = std::min(in.groundMax.x, cfg.bmax[0]);
    const float z0 = std::max(in.groundMin.y, cfg.bmin[2]), z1 = std::min(in.groundMax.y, cfg.bmax[2]);
    // No ground in this tile: null data and no error, which Build skips.
    if (x0 >= x1 || z0 >= z1) return out;

    std::unique_ptr<rcHeightfield, HeightfieldDel> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.error = "out of memory for the heightfield";
        return out;
    }
    const float y = in.groundY;
    const float verts[12] = {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1};
    const int tris[6] = {0, 2, 1, 0, 3, 2};  // wound so the normal points up
    const unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
    if (!rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *hf, cfg.walkableClimb)) {
        out.error = "rasterization failed: " + ctx.firstError;
        return out;
    }

    std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        out.error = "compact heightfield failed: " + ctx.firstError;
        return out;
    }
    // The compact heightfield replaces this one, so its memory is released before the later stages
    // allocate theirs.
    hf.reset();

    // Carve the obstacles before erosion so the agent radius is kept from their sides too.
    for (const Footprint& f : boxes) {
        // The test uses bounds that include the border, because a box just outside the tile can
        // still narrow the walkable area inside it.
        if (f.maxX < cfg.bmin[0] || f.minX > cfg.bmax[0] || f.maxZ < cfg.bmin[2] || f.minZ > cfg.bmax[2]) continue;
        rcMarkConvexPolyArea(&ctx, f.verts, 4, f.hmin, f.hmax, RC_NULL_AREA, *chf);
    }
    // Layer regions work without a distance field, which is why none is built between these two
    // steps.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
        !rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) {
        out.error = "region build failed: " + ctx.firstError;
        return out;
    }

    std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        out.error = "contour build failed: " + ctx.firstError;
        return out;
    }
    if (cset->nconts == 0) return out;  // everything here is blocked

    std::unique_ptr<rcPolyMesh, PolyMeshDel> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        out.error = "polygon mesh failed: " + ctx.firstError;
        return out;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        out.error = "detail mesh failed: " + ctx.firstError;
        return out;
    }
    if (pmesh->npolys == 0) return out;
    // Recast stores vertex indices in 16 bits and uses 0xffff for an empty slot, so a tile can't
    // address that many vertices.
    if (pmesh->nverts >= 0xffff) {
        out.error = fmt::format("tile {},{} has {} vertices; use a smaller tileSize", tx, ty, pmesh->nverts);
        return out;
    }
    // Flags of 0 match no include mask in Detour's query filter, so polygons of other areas can't
    // be walked.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p;
    // Fields left unset below must read as zero, among them the off-mesh connection count.
    std::memset(&p, 0, sizeof(p));
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the fields of the same names in cfg, which count
    // cells.
    p.walkableHeight = in.agentHeight;
    p.walkableRadius = in.agentRadius;
    p.walkableClimb = in.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    // Recast has already taken the border off the polygon mesh's bounds; cfg.bmin and cfg.bmax
    // still include it and would misplace the tile.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
        out.error = fmt::format("tile {},{}: navmesh data could not be created", tx, ty);
        return out;
    }
    out.polys = pmesh->npolys;
    return out;
}

// Progress only moves up. Threads may get here out of order, so one bringing 3 of 10 after another
// stored 4 of 10 must not lower it. A failed exchange reloads cur, and the loop then decides
// again.
void RaiseTo(std::atomic<float>* progress, float v) {
    if (!progress) return;
    float cur = progress->load();
    while (cur < v && !progress->compare_exchange_weak(cur, v)) {
    }
}

// The smallest r with 2^r >= v: 1 gives 0, 5 gives 3 and 8 gives 3.
int Log2Ceil(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

}  // namespace

NavMeshData::~NavMeshData() {
    // This also frees the tile data, since the tiles were added with DT_TILE_FREE_DATA.
    if (mesh_) dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const NavBuildInput& in, std::atomic<float>* progress,
                                                   std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<NavMeshData> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (auto why = Validate(in); !why.empty()) return fail("navmesh input: " + why);

    BakeSettings s;
    rcConfig& c = s.base;
    c.cs = in.cellSize;
    c.ch = in.cellHeight > 0 ? in.cellHeight : in.cellSize * 0.5f;
    c.walkableSlopeAngle = 45.f;
    // Rounding goes to the cautious side: height and radius up, climb down. With cs 0.3 and ch
    // 0.15, a height of 2 becomes 14 cells, a climb of 0.4 becomes 2 and a radius of 0.5 becomes
    // 2.
    c.walkableHeight = static_cast<int>(std::ceil(in.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(in.agentClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(in.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(12.f / c.cs);
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = 8 * 8;
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = 6;
    c.tileSize = std::max(8, static_cast<int>(std::lround(in.tileSize / c.cs)));
    // Three cells more than erosion reaches, so its effect at the grid's outer edge stays inside
    // the border.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.height = c.tileSize + c.borderSize * 2;
    c.detailSampleDist = c.cs * 6.f;
    c.detailSampleMaxError = c.ch;
    // Taken from the rounded cell count, not from in.tileSize, so tiles meet exactly: a tileSize
    // of 10 with cells of 0.3 gives 33 cells, or 9.9 units.
    s.tileWorld = static_cast<float>(c.tileSize) * c.cs;
    // Recast rounds span tops up to whole cells: start the grid a hair under a whole number of cells
    // below the ground so the surface lands on it, not a cell above.
    const float below = std::ceil(1.f / c.ch) * c.ch;
    // With ch 0.15 and ground at 0, below is 7 cells or 1.05 and the origin lies at -1.0485. The
    // surface is then 6.99 cells up and rounds to 7.
    s.origin = glm::vec3(in.groundMin.x, in.groundY - below + 0.01f * c.ch, in.groundMin.y);

    // Rounded up so the last column and row cover the remainder: 100 by 50 units with tiles of 9.9
    // gives 11 by 6, or 66 tiles.
    const int tw = static_cast<int>(std::ceil((in.groundMax.x - in.groundMin.x) / s.tileWorld));
    const int th = static_cast<int>(std::ceil((in.groundMax.y - in.groundMin.y) / s.tileWorld));
    const int tiles = tw * th;
    // 32-bit polygon references: salt keeps at least 10 bits, tiles and polygons share the other 22.
    const int tileBits = Log2Ceil(static_cast<unsigned>(tiles));
    // 14 bits allow 16384 tiles and leave 8 bits, or 256 polygons, for each. The 66 tiles above
    // take 7 bits and leave 15, or 32768 polygons.
    if (tileBits > 14) return fail(fmt::format("navmesh input: {} tiles is too many; raise tileSize", tiles));
    const int polyBits = 22 - tileBits;

    std::vector<Footprint> boxes;
    boxes.reserve(in.obstacles.size());
    for (const auto& b : in.obstacles) boxes.push_back(MakeFootprint(b, in.agentHeight));

    // Sized before the threads start, so the vector never reallocates while they write to it.
    std::vector<TileResult> results(static_cast<size_t>(tiles));
    std::atomic<int> next{0}, done{0};
    auto work = [&] {
        // The atomic increment gives each index to one thread. Tiles are numbered row by row: with
        // tw 11, tile 14 is column 3 of row 1.
        for (int i = next++; i < tiles; i = next++) {
            results[static_cast<size_t>(i)] = BuildTile(s, in, boxes, i % tw, i / tw);
            // Stops at 0.95 to leave the rest for assembling the mesh, which sets 1 on success.
            RaiseTo(progress, 0.95f * static_cast<float>(++done) / static_cast<float>(tiles));
        }
    };
    int threads = in.threads;
    // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into 1.
    if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    threads = std::clamp(threads, 1, tiles);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    threads = 1;  // a build without threads bakes every tile here
#endif
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread does a share of the work itself.
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (auto& h : helpers) h.join();

    // Frees the tiles still owned here. Those already added have a null data pointer and are freed
    // with the mesh, so nothing is freed twice.
    auto freeAll = [&] {
        for (auto& r : results)
            if (r.data) dtFree(r.data), r.data = nullptr;
    };
    for (const auto& r : results) {
        if (!r.error.empty()) {
            freeAll();
            return fail("navmesh bake: " + r.error);
        }
        if (r.polys > (1 << polyBits)) {
            freeAll();
            return fail(fmt::format("navmesh bake: a tile has {} polygons; lower tileSize", r.polys));
        }
    }

    auto data = std::shared_ptr<NavMeshData>(new NavMeshData());
    data->input_ = in;
    data->mesh_ = dtAllocNavMesh();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.orig[0] = s.origin.x;
    params.orig[1] = s.origin.y;
    params.orig[2] = s.origin.z;
    params.tileWidth = s.tileWorld;
    params.tileHeight = s.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (!data->mesh_ || dtStatusFailed(data->mesh_->init(&params))) {
        freeAll();
        return fail("navmesh bake: the navmesh could not be initialised");
    }
    for (auto& r : results) {
        if (!r.data) continue;
        // The mesh takes ownership only when this succeeds; a refused tile still belongs to
        // results, and freeAll covers it.
        if (dtStatusFailed(data->mesh_->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            freeAll();
            return fail("navmesh bake: a tile could not be added");
        }
        r.data = nullptr;  // the navmesh frees it now
        ++data->tileCount_;
        data->polyCount_ += r.polys;
    }
    data->bmin_ = glm::vec3(in.groundMin.x, in.groundY, in.groundMin.y);
    data->bmax_ = glm::vec3(in.groundMax.x, in.groundY, in.groundMax.y);
    RaiseTo(progress, 1.f);
    return data;
}
