/*
 * Answers bounds, overlap and ray questions for spheres, capsules and boxes already placed in
 * world space, keeping no state between calls. Overlap tests order the two shapes by type, so each
 * mixed pair needs one routine. Pairs with a sphere or capsule compare a squared distance with a
 * squared radius sum, which avoids square roots; two boxes go through a separating-axis test. Ray
 * tests solve for the first entry into the shape and return its distance and surface normal.
 */
#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    glm::vec3 d = b - a;
    float len2 = glm::dot(d, d);
    // A segment of no length is a point; returning here avoids dividing by zero.
    if (len2 <= 0.f) return a;
    // The clamp keeps the result on the segment: from (0, 0, 0) to (0, 2, 0) with p = (1, 5, 0), t
    // is 10 / 4 = 2.5, cut to 1, which gives the far end.
    return a + d * std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f);
}

float BoxDistance2(const WorldShape& box, const glm::vec3& p) {
    glm::vec3 local = glm::inverse(box.rotation) * (p - box.center);
    // Clamping in the box's frame gives its nearest point, and p itself when inside, so the
    // distance is then 0. With half extents 1, local (3, 0, 2) clamps to (1, 0, 1), for a squared
    // distance of 4 + 1 = 5.
    glm::vec3 q = glm::clamp(local, -box.halfExtents, box.halfExtents);
    glm::vec3 d = local - q;
    return glm::dot(d, d);
}

// Squared distance from a segment to a box (the box's frame): the sum over axes of the squared
// excess is a convex piecewise quadratic in t, exact on each piece between slab crossings.
float SegmentBoxDistance2(const glm::vec3& p0, const glm::vec3& d, const glm::vec3& h) {
    // Room for both ends of the segment and two face crossings on each of three axes.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.f;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces does not cross them, and dividing by d[i] would
        // fail.
        if (d[i] == 0.f) continue;
        for (float face : {-h[i], h[i]}) {
            float t = (face - p0[i]) / d[i];
            if (t > 0.f && t < 1.f) cuts[n++] = t;
        }
    }
    cuts[n++] = 1.f;
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k + 1 < n; ++k) {
        float ta = cuts[k], tb = cuts[k + 1];
        // No face is crossed inside a piece, so its midpoint tells which side of the box each axis
        // is on for the whole piece.
        float mid = 0.5f * (ta + tb);
        float qa = 0.f, qb = 0.f, qc = 0.f;  // qa t^2 + qb t + qc on this piece
        for (int i = 0; i < 3; ++i) {
            float x = p0[i] + d[i] * mid;
            float off;
            // The excess on this axis is off + d[i] * t; its square is added to the three
            // coefficients below. An axis within the box's faces adds nothing.
            if (x > h[i]) off = p0[i] - h[i];
            else if (x < -h[i]) off = p0[i] + h[i];
            else continue;
            qa += d[i] * d[i];
            qb += 2.f * off * d[i];
            qc += off * off;
        }
        // The parabola's lowest point, held to this piece; with qa = 0 the distance is constant
        // here and ta will do. For h = 1, p0 = (-3, 2, 0) and d = (6, 0, 0), the first piece has
        // qa = 36, qb = -24, qc = 5, so t = 1/3 and v = 1.
        float t = qa > 0.f ? std::clamp(-qb / (2.f * qa), ta, tb) : ta;
        // Rounding can take a touching segment slightly below zero.
        float v = std::max(0.f, (qa * t + qb) * t + qc);
        best = std::min(best, v);
        if (ta == tb) break;
    }
    return best;
}

// Squared distance between segments p1-q1 and p2-q2.
float SegmentSegmentDistance2(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2) {
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.f, t = 0.f;
    const float eps = 1e-12f;
    // Segments shorter than about a millionth of a unit count as points, which keeps the divisions
    // by a and e below from blowing up.
    if (a <= eps && e <= eps) return glm::dot(r, r);
    if (a <= eps) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // denom falls to 0 for parallel segments, where many pairs of points are equally near;
            // s = 0 is picked and t follows from it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // When t leaves 0..1 it is held at that end and s is solved again for it, as the
            // nearest point on the first segment may shift.
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    glm::vec3 v = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(v, v);
}

// Separating-axis test of two boxes; touching counts as overlap.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
    glm::mat3 r, ar;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[j][i] = glm::dot(ra[i], rb[j]);             // b's axis j in a's frame
            ar[j][i] = std::abs(r[j][i]) + 1e-6f;         // slack for near-parallel edges
        }
    glm::vec3 tw = b.center - a.center;
    // The offset between the centres, in a's frame like r, so the tests below need no more world
    // coordinates.
    glm::vec3 t(glm::dot(tw, ra[0]), glm::dot(tw, ra[1]), glm::dot(tw, ra[2]));
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    // Along each of a's face axes, b's reach is the sum of its half extents weighted by the
    // absolute axis parts. A centre distance beyond both reaches proves a gap, so one such axis
    // settles the answer.
    for (int i = 0; i < 3; ++i) {
        float rbv = eb.x * ar[0][i] + eb.y * ar[1][i] + eb.z * ar[2][i];
        if (std::abs(t[i]) > ea[i] + rbv) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float rav = ea.x * ar[j][0] + ea.y * ar[j][1] + ea.z * ar[j][2];
        float tj = t.x * r[j][0] + t.y * r[j][1] + t.z * r[j][2];
        if (std::abs(tj) > rav + eb[j]) return false;
    }
    // The last nine axes are cross products of an edge of each box. They are not normalized, since
    // both sides of the comparison scale alike. For parallel edges the product is near zero, and
    // the slack in ar keeps rounding noise from passing as a gap.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float rav = ea[i1] * ar[j][i2] + ea[i2] * ar[j][i1];
            float rbv = eb[j1] * ar[j2][i] + eb[j2] * ar[j1][i];
            float tl = t[i2] * r[j][i1] - t[i1] * r[j][i2];
            if (std::abs(tl) > rav + rbv) return false;
        }
    }
    return true;
}

}  // namespace

Bounds ShapeBounds(const WorldShape& s) {
    switch (s.type) {
        case ColliderType::Sphere:
            return {s.center, glm::vec3(s.radius)};
        case ColliderType::Capsule: {
            glm::vec3 axis = s.rotation * glm::vec3(0.f, s.halfSegment, 0.f);
            // The segment's end offset on each axis plus the radius: an upright capsule with
            // halfSegment 1 and radius 0.5 gets (0.5, 1.5, 0.5).
            return {s.center, glm::abs(axis) + glm::vec3(s.radius)};
        }
        case ColliderType::Box: {
            glm::mat3 r = glm::mat3_cast(s.rotation);
            // Each world axis adds up the absolute reach of all three box axes: a cube of half
            // extents 1 turned 45 degrees about y reaches 1.414 in x and z.
            glm::vec3 e = glm::abs(r[0]) * s.halfExtents.x + glm::abs(r[1]) * s.halfExtents.y +
                          glm::abs(r[2]) * s.halfExtents.z;
            return {s.center, e};
        }
    }
    return {s.center, glm::vec3(0.f)};
}

bool ShapesOverlap(const WorldShape& a0, const WorldShape& b0) {
    const WorldShape* a = &a0;
    const WorldShape* b = &b0;
    if (a->type > b->type) std::swap(a, b);  // sphere < capsule < box
    if (a->type == ColliderType::Sphere) {
        float r = a->radius;
        switch (b->type) {
            case ColliderType::Sphere: {
                glm::vec3 d = b->center - a->center;
                return glm::dot(d, d) <= (r + b->radius) * (r + b->radius);
            }
            case ColliderType::Capsule: {
                glm::vec3 d = ClosestOnSegment(b->segmentA(), b->segmentB(), a->center) - a->center;
                return glm::dot(d, d) <= (r + b->radius) * (r + b->radius);
            }
            case ColliderType::Box:
                return BoxDistance2(*b, a->center) <= r * r;
        }
    }
    if (a->type == ColliderType::Capsule) {
        // A box has no radius, so against one the capsule's own radius is the whole reach.
        float r = a->radius + (b->type == ColliderType::Capsule ? b->radius : 0.f);
        if (b->type == ColliderType::Capsule)
            return SegmentSegmentDistance2(a->segmentA(), a->segmentB(), b->segmentA(), b->segmentB()) <= r * r;
        // Moving the capsule's segment into the box's frame lets the distance routine treat the
        // box as axis-aligned and centred at 0.
        glm::quat inv = glm::inverse(b->rotation);
        glm::vec3 p0 = inv * (a->segmentA() - b->center);
        glm::vec3 p1 = inv * (a->segmentB() - b->center);
        return SegmentBoxDistance2(p0, p1 - p0, b->halfExtents) <= r * r;
    }
    return BoxesOverlap(*a, *b);
}

namespace {

// Solves t^2 + 2bt + cc = 0, which holds for a direction of unit length. A start inside or on the
// sphere hits at 0; a start outside heading away misses. From (-3, 0, 0) along +x at a unit sphere
// around 0, b = -3, cc = 8 and disc = 1, so t = 2.
bool RaySphere(const glm::vec3& c, float r, const glm::vec3& o, const glm::vec3& d, float& t) {
    glm::vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0.f) { t = 0.f; return true; }
    if (b > 0.f) return false;
    float disc = b * b - cc;
    if (disc < 0.f) return false;
    t = -b - std::sqrt(disc);
    return true;
}

}  // namespace

// dir must have unit length for t to be a distance. Read t and normal after a true result alone,
// since a miss may already have written t. A start inside the shape hits at t = 0.
bool RayHitsShape(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& t,
                  glm::vec3& normal) {
    switch (s.type) {
        case ColliderType::Sphere: {
            if (!RaySphere(s.center, s.radius, origin, dir, t) || t > maxDistance) return false;
            glm::vec3 n = origin + dir * t - s.center;
            // A start exactly at the centre has no outward direction, so the normal faces back
            // along the ray.
            normal = glm::dot(n, n) > 0.f ? glm::normalize(n) : -dir;
            return true;
        }
        case ColliderType::Box: {
            glm::quat inv = glm::inverse(s.rotation);
            glm::vec3 o = inv * (origin - s.center);
            glm::vec3 d = inv * dir;
            // The ray is cut down to the part between each pair of faces, and a hit remains while
            // tmin <= tmax. For half extents 1 and a ray from (-3, 0, 0) along +x, x gives 2 and
            // 4, so t = 2 with normal (-1, 0, 0).
            float tmin = 0.f, tmax = maxDistance;
            int axis = -1;
            float sign = 0.f;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    if (o[i] < -s.halfExtents[i] || o[i] > s.halfExtents[i]) return false;
                    continue;
                }
                float t1 = (-s.halfExtents[i] - o[i]) / d[i];
                float t2 = (s.halfExtents[i] - o[i]) / d[i];
                float sg = -1.f;
                // A swap means the ray comes in through the positive face, so the normal points
                // that way.
                if (t1 > t2) { std::swap(t1, t2); sg = 1.f; }
                if (t1 > tmin) { tmin = t1; axis = i; sign = sg; }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            t = tmin;
            glm::vec3 n(0.f);
            // No axis was recorded if the start is inside or on the box, and the normal then faces
            // back along the ray.
            if (axis >= 0) n[axis] = sign;
            else n = -d;
            normal = s.rotation * n;
            return true;
        }
        case ColliderType::Capsule: {
            // Nearest of the two caps and the side of the cylinder between them.
            glm::vec3 a = s.segmentA(), b = s.segmentB();
            bool hit = false;
            float best = maxDistance;
            glm::vec3 bestN(0.f);
            float tc;
            for (const glm::vec3& cap : {a, b}) {
                // best starts at maxDistance, so this one comparison enforces the range and keeps
                // the nearer hit.
                if (RaySphere(cap, s.radius, origin, dir, tc) && tc <= best) {
                    glm::vec3 p = origin + dir * tc;
                    glm::vec3 q = ClosestOnSegment(a, b, p);
                    // A cap hit counts only on the outer half; the inner half lies inside the cylinder.
                    if (glm::distance(q, cap) < 1e-4f || s.halfSegment <= 0.f || tc == 0.f) {
                        best = tc;
                        bestN = glm::dot(p - cap, p - cap) > 0.f ? glm::normalize(p - cap) : -dir;
                        hit = true;
                    }
                }
            }
            glm::vec3 axis = b - a;
            float len = glm::length(axis);
            if (len > 0.f) {
                glm::vec3 u = axis / len;
                glm::vec3 m = origin - a;
                // Removing the parts along the axis leaves a ray against a circle. For a from (0,
                // -1, 0) to b (0, 1, 0), radius 0.5 and a ray from (-3, 0, 0) along +x, qa = 1, qb
                // = -3 and qc = 8.75, so tcyl = 2.5.
                glm::vec3 dp = dir - u * glm::dot(dir, u);
                glm::vec3 mp = m - u * glm::dot(m, u);
                float qa = glm::dot(dp, dp), qb = glm::dot(mp, dp), qc = glm::dot(mp, mp) - s.radius * s.radius;
                // A ray parallel to the axis cannot enter through the side; the caps decide it.
                if (qa > 1e-12f) {
                    float disc = qb * qb - qa * qc;
                    if (disc >= 0.f) {
                        float tcyl = qc <= 0.f ? 0.f : (-qb - std::sqrt(disc)) / qa;
                        float h = glm::dot(m + dir * tcyl, u);
                        // The cylinder is endless up to here; h keeps hits between the two ends,
                        // and those beyond belong to the caps.
                        if (tcyl >= 0.f && tcyl <= best && h >= 0.f && h <= len) {
                            glm::vec3 p = origin + dir * tcyl;
                            glm::vec3 n = p - (a + u * h);
                            best = tcyl;
                            bestN = glm::dot(n, n) > 0.f ? glm::normalize(n) : -dir;
                            hit = true;
                        }
                    }
                }
            }
            if (!hit) return false;
            t = best;
            normal = bestN;
            return true;
        }
    }
    return false;
}
