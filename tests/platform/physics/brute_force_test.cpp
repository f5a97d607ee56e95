// Over a scripted 30 s run of moving bodies, the reported enters and exits must match an
// independent brute-force overlap check of every pair of shapes, step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <functional>

#include "physics_fixture.h"

namespace {

using dvec3 = glm::dvec3;

// A shape as a core (point, segment or box) grown by a radius.
struct Solid {
    // These numbers also build the case key in Touch, and a lower kind goes first there, so
    // renumbering them means rewriting that switch.
    int kind = 0;  // 0 point, 1 segment, 2 box
    dvec3 a{0.0}, b{0.0};  // point or segment ends; box centre in a
    glm::dmat3 axes{1.0};  // box axes (columns)
    dvec3 half{0.0};
    // Stays 0 for a box, whose growth goes into half instead.
    double radius = 0;
    double bound = 0;      // bounding sphere radius around centre()
    dvec3 centre() const { return kind == 1 ? (a + b) * 0.5 : a; }
};

// Rebuilds the world shape from the collider's own fields and its transform, in doubles, without
// asking the physics code. A positive grow swells the shape and a negative one shrinks it; sizes
// are clamped at 0 so a small shape never turns inside out.
Solid FromCollider(const Collider& c, double grow) {
    const Transform& t = c.transform();
    // Sizes take the absolute scale, while the centre offsets below use the signed one, so a
    // mirroring scale moves the centre to the other side without making a size negative.
    glm::dvec3 s = glm::abs(glm::dvec3(t.lossyScale()));
    glm::dquat r = glm::dquat(t.rotation());
    dvec3 p = dvec3(t.position());
    Solid out;
    if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) {
        out.kind = 0;
        out.a = p + r * (dvec3(sp->center) * dvec3(t.lossyScale()));
        out.radius = std::max(0.0, sp->radius * std::max({s.x, s.y, s.z}) + grow);
        out.bound = out.radius;
    } else if (auto* cp = dynamic_cast<const CapsuleCollider*>(&c)) {
        double rad = cp->radius * std::max(s.x, s.z);
        // The height includes both caps, so the radius comes off each half. Radius 0.25 and height
        // 1 under scale (2, 3, 1) give rad 0.5 and half 1.5 - 0.5 = 1. A capsule no taller than
        // its caps gets half 0 and acts as a sphere.
        double half = std::max(0.0, std::abs(cp->height * s.y) * 0.5 - rad);
        dvec3 centre = p + r * (dvec3(cp->center) * dvec3(t.lossyScale()));
        dvec3 axis = r * dvec3(0, 1, 0);
        out.kind = 1;
        out.a = centre - axis * half;
        out.b = centre + axis * half;
        out.radius = std::max(0.0, rad + grow);
        out.bound = half + out.radius;
    } else {
        auto& bx = dynamic_cast<const BoxCollider&>(c);
        out.kind = 2;
        out.a = p + r * (dvec3(bx.center) * dvec3(t.lossyScale()));
        out.axes = glm::mat3_cast(r);
        // Growing the half extents keeps the corners sharp, so a corner moves by more than grow
        // while each face moves by exactly grow.
        out.half = glm::max(glm::abs(dvec3(bx.size) * s) * 0.5 + grow, dvec3(0.0));
        out.bound = glm::length(out.half);
    }
    return out;
}

// Sums the squared overshoot along each box axis; a point inside overshoots on none and gets 0.
// With half extents of 1, a point at (2, 3, 0) from the centre overshoots by 1 and 2, giving the
// square root of 5.
double PointBox(const dvec3& p, const Solid& box) {
    dvec3 d = p - box.a;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        double x = glm::dot(d, box.axes[i]);
        double over = std::abs(x) - box.half[i];
        if (over > 0) sum += over * over;
    }
    return std::sqrt(sum);
}

double PointSegment(const dvec3& p, const dvec3& a, const dvec3& b) {
    dvec3 ab = b - a;
    double l2 = glm::dot(ab, ab);
    // A segment of zero length, as from a capsule with half 0, would divide by zero here, so it is
    // measured as its point a.
    double t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + ab * t));
}

// Closest distance between two segments (clamped parameters).
double SegmentSegment(const dvec3& p1, const dvec3& q1, const dvec3& p2, const dvec3& q2) {
    dvec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    double s = 0, t = 0;
    // Segments shrunk to points are handled first, because the general case divides by the squared
    // lengths a and e.
    if (a <= 1e-15 && e <= 1e-15) return glm::length(r);
    if (a <= 1e-15) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        double c = glm::dot(d1, r);
        if (e <= 1e-15) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            double b = glm::dot(d1, d2), denom = a * e - b * b;
            // Parallel segments make denom vanish and have many closest pairs, so s may start at 0
            // and t is worked out from it.
            s = denom > 1e-15 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // Once t is clamped to an end, the old s is no longer the closest, so it is solved
            // again for that end. For (0,0)-(4,0) against (1,1)-(1,3), s is 0.25 and t is -0.5; t
            // becomes 0, s stays 4 / 16 = 0.25 and the distance is 1.
            if (t < 0) { t = 0; s = std::clamp(-c / a, 0.0, 1.0); }
            else if (t > 1) { t = 1; s = std::clamp((b - c) / a, 0.0, 1.0); }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Distance from a segment to a box: the distance of a point moving along the segment is convex.
double SegmentBox(const dvec3& a, const dvec3& b, const Solid& box) {
    // A ternary search: the third beyond the worse of two probes cannot hold the minimum of a
    // convex function. After 100 rounds the interval is about 2.5e-18 of the segment, below what a
    // double resolves near 1.
    double lo = 0, hi = 1;
    for (int i = 0; i < 100; ++i) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (PointBox(a + (b - a) * m1, box) <= PointBox(a + (b - a) * m2, box)) hi = m2;
        else lo = m1;
    }
    return PointBox(a + (b - a) * lo, box);
}

// Separating axis test: two boxes are apart exactly when their projections are apart on one of the
// three face normals of each or the nine cross products of their edges.
bool BoxBox(const Solid& x, const Solid& y) {
    dvec3 d = y.a - x.a;
    auto separated = [&](dvec3 axis) {
        double len = glm::length(axis);
        // Parallel edges have a cross product near zero, which gives no usable direction; the face
        // normals already decide that case.
        if (len < 1e-9) return false;
        axis /= len;
        double rx = 0, ry = 0;
        for (int i = 0; i < 3; ++i) {
            rx += x.half[i] * std::abs(glm::dot(x.axes[i], axis));
            ry += y.half[i] * std::abs(glm::dot(y.axes[i], axis));
        }
        return std::abs(glm::dot(d, axis)) > rx + ry;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(x.axes[i]) || separated(y.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(x.axes[i], y.axes[j]))) return false;
    return true;
}

// Tells whether two solids overlap, counting exact contact as overlap. FromCollider has already
// applied any growth.
bool Touch(const Solid& x0, const Solid& y0) {
    const Solid* x = &x0;
    const Solid* y = &y0;
    // With the lower kind first, only the keys 0, 1, 2, 4, 5 and 8 can occur, and 8, box against
    // box, is the default.
    if (x->kind > y->kind) std::swap(x, y);
    // Bounding spheres rule out distant pairs before the costly tests; the small slack keeps
    // rounding from rejecting a pair that just touches.
    if (glm::length(x->centre() - y->centre()) > x->bound + y->bound + 1e-9) return false;
    double r = x->radius + y->radius;
    switch (x->kind * 3 + y->kind) {
        case 0: return glm::length(x->a - y->a) <= r;
        case 1: return PointSegment(x->a, y->a, y->b) <= r;
        case 2: return PointBox(x->a, *y) <= r;
        case 4: return SegmentSegment(x->a, x->b, y->a, y->b) <= r;
        case 5: return SegmentBox(x->a, x->b, *y) <= r;
        default: return BoxBox(*x, *y);
    }
}

// Keeps the running record of what one collider has been told, as ordered pairs (own index, other
// index). All recorders share the same set and counters, so a contact known to both sides appears
// as (i, j) and (j, i).
struct Recorder : Behaviour {
    int index = -1;
    std::set<std::pair<int, int>>* told = nullptr;
    std::map<const Collider*, int>* indexOf = nullptr;
    int* errors = nullptr;
    int* enters = nullptr;
    void OnTriggerEnter(Collider& other) override {
        if (!told->insert({index, indexOf->at(&other)}).second) ++*errors;  // entered twice
        // Counts calls, not contacts: an overlap told to both sides adds two.
        ++*enters;
    }
    void OnTriggerExit(Collider& other) override {
        if (told->erase({index, indexOf->at(&other)}) != 1) ++*errors;     // exit without enter
    }
};

// Moves the scene before each physics step.
struct Script : Behaviour {
    std::function<void()> step;
    void FixedUpdate() override { step(); }
};

}  // namespace

TEST(TriggerContacts, ThirtySecondsOfMovingBodiesMatchABruteForceOverlapCheck) {
    PhysicsScene s;
    std::mt19937 rng(12345);
    // Setup and script draw from this one stream, so an added, removed or reordered draw changes
    // everything after it. The fixed seed repeats a run on one build, but the distribution and the
    // order of function arguments may differ between compilers and libraries.
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto randomRotation = [&] { return Quat::Euler(uni(-180, 180), uni(-180, 180), uni(-180, 180)); };

    PhysicsWorld::Get().EnsureGround(0.f);
    std::vector<Collider*> colliders;
    std::map<const Collider*, int> indexOf;
    std::set<std::pair<int, int>> told;
    int errors = 0, enters = 0;

    auto track = [&](Collider& c0) -> Collider& {
        Collider* c = &c0;
        auto& rec = c->gameObject().AddComponent<Recorder>();
        // Must be read before the push_back below, so that the index is the collider's place in
        // colliders; the checks compare told with loop positions.
        rec.index = static_cast<int>(colliders.size());
        rec.told = &told;
        rec.indexOf = &indexOf;
        rec.errors = &errors;
        rec.enters = &enters;
        indexOf[c] = rec.index;
        colliders.push_back(c);
        return *c;
    };
    // Uses the same kind numbers as Solid: 0 sphere, 1 capsule, otherwise a box.
    auto add = [&](GameObject& go, int kind, bool trigger) -> Collider& {
        Collider* c;
        if (kind == 0) {
            auto& sp = go.AddComponent<SphereCollider>();
            sp.radius = uni(0.25f, 1.f);
            c = &sp;
        } else if (kind == 1) {
            auto& cp = go.AddComponent<CapsuleCollider>();
            cp.radius = uni(0.2f, 0.5f);
            cp.height = uni(0.8f, 2.5f);
            c = &cp;
        } else {
            auto& bx = go.AddComponent<BoxCollider>();
            bx.size = {uni(0.3f, 1.8f), uni(0.3f, 1.8f), uni(0.3f, 1.8f)};
            c = &bx;
        }
        c->isTrigger = trigger;
        return track(*c);
    };
    auto object = [&](const char* name, glm::vec3 at, glm::quat rot) -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(name);
        go.transform().SetPositionAndRotation(at, rot);
        return go;
    };

    // Walls that keep the pushed bodies on an 18 x 18 field.
    for (int i = 0; i < 4; ++i) {
        // The walls are 1 thick and centred 9.5 out, so their inner faces stand at 9; their length
        // of 20 closes the corners.
        glm::vec3 at = i < 2 ? glm::vec3(i ? 9.5f : -9.5f, 1.5f, 0) : glm::vec3(0, 1.5f, i == 3 ? 9.5f : -9.5f);
        auto& wall = object("wall", at, glm::quat(1, 0, 0, 0)).AddComponent<BoxCollider>();
        wall.size = i < 2 ? glm::vec3(1, 3, 20) : glm::vec3(20, 3, 1);
        track(wall);
    }
    // Still triggers and obstacles, some moved through their transforms.
    std::vector<GameObject*> drifting;
    for (int i = 0; i < 28; ++i) {
        GameObject& go = object("still", {uni(-8, 8), uni(0, 2), uni(-8, 8)}, randomRotation());
        // Numbers 0, 7, 14 and 21 are solid and the rest are triggers.
        add(go, i % 3, i % 7 != 0);
        if (i % 6 == 0) drifting.push_back(&go);
    }
    GameObject& scaled = object("scaled", {0, 1, 0}, glm::quat(1, 0, 0, 0));
    scaled.transform().SetLocalScale({1.5f, 0.7f, 2.f});
    // A turned box under an uneven parent scale exercises lossyScale together with rotation.
    GameObject& scaledChild = Engine::Get().CreateObject("scaledChild", &scaled.transform());
    scaledChild.transform().SetLocalRotation(randomRotation());
    add(scaledChild, 2, true);

    // Kinematic movers on scripted paths; some through MovePosition, some through their transform.
    struct Path { Rigidbody* rb; glm::vec3 c, amp, freq; bool viaTransform; };
    std::vector<Path> paths;
    for (int i = 0; i < 16; ++i) {
        GameObject& go = object("kinematic", {0, 1, 0}, randomRotation());
        add(go, i % 3, i % 2 == 0);
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        // Every fourth path goes through the transform; those have odd numbers, so their colliders
        // are solid.
        paths.push_back({&rb, {uni(-6, 6), uni(0.5f, 1.5f), uni(-6, 6)}, {uni(1, 5), uni(0, 1), uni(1, 5)},
                         {uni(0.2f, 1.5f), uni(0.2f, 1.5f), uni(0.2f, 1.5f)}, i % 4 == 3});
        // The child has no body of its own, so it shares its parent's, and the pair of them must
        // never be reported.
        if (i == 5) {
            GameObject& child = Engine::Get().CreateObject("kinematicChild", &go.transform());
            child.transform().SetLocalPosition({1.2f, 0, 0});
            add(child, 2, true);
        }
    }
    // Dynamic bodies: solid ones pushed about on the ground, trigger-only ones flying in circles.
    std::vector<Rigidbody*> pushed, circling;
    for (int i = 0; i < 16; ++i) {
        GameObject& go = object("dynamic", {uni(-7, 7), uni(0.5f, 3), uni(-7, 7)}, randomRotation());
        bool trigger = i % 4 == 0;
        add(go, i % 3, trigger);
        auto& rb = go.AddComponent<Rigidbody>();
        if (trigger) {
            rb.SetUseGravity(false);
            circling.push_back(&rb);
        } else {
            pushed.push_back(&rb);
        }
    }

    int stepIndex = 0;
    auto& script = object("script", {0, 0, 0}, glm::quat(1, 0, 0, 0)).AddComponent<Script>();
    // Disabling or deactivating ends a collider's contacts without an exit; mirror that here.
    auto forget = [&](const Collider* c) {
        // Both directions go, whichever side the collider was on. A pair left in told would fail
        // the check at once, since a disabled or inactive collider is not eligible.
        int k = indexOf.at(c);
        std::erase_if(told, [&](const std::pair<int, int>& p) { return p.first == k || p.second == k; });
    };
    script.step = [&] {
        float t = ++stepIndex * Time::fixedDeltaTime;
        for (auto& p : paths) {
            // A path can reach 6 + 5 = 11 from the middle, so kinematic bodies may pass through
            // the walls.
            glm::vec3 at = p.c + p.amp * glm::sin(p.freq * t);
            if (p.viaTransform) p.rb->transform().SetPosition(at);
            else {
                p.rb->MovePosition(at);
                p.rb->MoveRotation(p.rb->rotation() * Quat::Euler(1.5f, 2.f, 0.5f));
            }
        }
        for (size_t i = 0; i < drifting.size(); ++i)
            drifting[i]->transform().Translate(glm::vec3(std::sin(t + i), 0, std::cos(0.7f * t + i)) * 0.03f);
        for (Rigidbody* rb : pushed) {
            // A pull that grows with distance, 4.8 at 8 units out, keeps the random pushes from
            // leaving the bodies along the walls.
            glm::vec3 toCentre = -rb->position() * 0.6f;
            rb->AddForce(glm::vec3(uni(-25, 25), 0, uni(-25, 25)) + glm::vec3(toCentre.x, 0, toCentre.z));
        }
        for (size_t i = 0; i < circling.size(); ++i) {
            // The velocity turns at a steady rate, so each body circles with radius 3 / rate: 6
            // for the first, about 2.7 for the fourth. The vertical part averages out over a turn,
            // so height does not drift.
            float a = t * (0.5f + 0.2f * i) + i;
            circling[i]->SetVelocity(glm::vec3(-std::sin(a), 0.3f * std::cos(2 * a), std::cos(a)) * 3.f);
        }
        if (stepIndex % 65 == 0) {
            // Step 65 picks collider 7, step 130 picks 14, and so on. As 7 shares no factor with
            // the 66 colliders, the picks spread over all groups before one repeats.
            Collider* c = colliders[static_cast<size_t>(stepIndex / 65 * 7) % colliders.size()];
            if (c->enabled()) forget(c);
            c->SetEnabled(!c->enabled());
        }
        if (stepIndex % 105 == 0) {
            // At step 525 this picks path 5, the one with a child trigger, which is why the
            // contacts are forgotten through the whole subtree.
            GameObject& go = paths[static_cast<size_t>(stepIndex / 105) % paths.size()].rb->gameObject();
            if (go.activeSelf())
                for (auto* c : go.GetComponentsInChildren<Collider>()) forget(c);
            go.SetActive(!go.activeSelf());
        }
    };

    // Each shape is tested shrunk and grown by this much, and in between either answer passes. Two
    // spheres of radius 0.5 must be reported up to 0.998 apart and must not be beyond 1.002.
    const double tol = 1e-3;
    int hard = 0, grazing = 0, checkedPairs = 0;
    const int steps = static_cast<int>(30.0 / Time::fixedDeltaTime);
    for (int k = 0; k < steps; ++k) {
        // The script moves things within this call, so the shapes are built afterwards, from the
        // transforms the step left behind.
        s.Step();
        std::vector<Solid> inner, outer;
        for (Collider* c : colliders) {
            inner.push_back(FromCollider(*c, -tol));
            outer.push_back(FromCollider(*c, tol));
        }
        for (size_t i = 0; i < colliders.size(); ++i) {
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                const Collider& a = *colliders[i];
                const Collider& b = *colliders[j];
                // Two colliders without a body both give null and compare equal, so this also
                // leaves out pairs of still objects, even when they overlap.
                bool eligible = a.enabled() && b.enabled() && a.gameObject().activeInHierarchy() &&
                                b.gameObject().activeInHierarchy() && (a.isTrigger || b.isTrigger) &&
                                a.attachedRigidbody() != b.attachedRigidbody();
                bool reported = told.count({int(i), int(j)}) > 0;
                // Checked for ineligible pairs too, since a contact must be known to both sides or
                // neither.
                if (reported != (told.count({int(j), int(i)}) > 0)) ++errors;  // one side not told
                bool must = eligible && Touch(inner[i], inner[j]);
                bool may = eligible && Touch(outer[i], outer[j]);
                checkedPairs += may;
                // The pairs that only the grown shapes touch, where the check accepts either
                // answer.
                grazing += must != may;
                if ((must && !reported) || (reported && !may)) {
                    ++hard;
                    ADD_FAILURE() << "step " << k << ": " << a.name() << "#" << i << " / " << b.name() << "#" << j
                                  << (reported ? " reported but apart" : " overlapping but not reported")
                                  << " (exact test on the transforms' shapes: "
                                  << ShapesOverlap(a.worldShape(), b.worldShape()) << ")";
                    // With DUMP set in the environment, prints both shapes and their bodies'
                    // positions, with enough digits to restore a float exactly, so that a failing
                    // pair can be replayed alone.
                    if (getenv("DUMP")) {
                        for (const Collider* c : {&a, &b}) {
                            WorldShape w = c->worldShape();
                            std::printf("{%d, {%.9g,%.9g,%.9g}, {%.9g,%.9g,%.9g,%.9g}, {%.9g,%.9g,%.9g}, %.9g, %.9g}\n", int(w.type), w.center.x, w.center.y, w.center.z, w.rotation.w, w.rotation.x, w.rotation.y, w.rotation.z, w.halfExtents.x, w.halfExtents.y, w.halfExtents.z, w.radius, w.halfSegment);
                            auto rb = c->attachedRigidbody();
                            if (rb) std::printf("body %.9g %.9g %.9g\n", rb->position().x, rb->position().y, rb->position().z);
                        }
                    }
                }
                // Leaves the whole test at the eleventh mismatch, skipping the totals below;
                // ADD_FAILURE has already marked it failed.
                if (hard > 10) return;
            }
        }
    }
    EXPECT_EQ(hard, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_GT(enters, 300);  // the run is busy enough to mean something
    RecordProperty("enters", enters);
    RecordProperty("grazing", grazing);
    std::printf("brute force: %d enters, %d overlapping pair-steps, %d of them within %.0e of touching\n", enters,
                checkedPairs, grazing, tol);
}
