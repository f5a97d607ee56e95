/*
 * Turns UI nodes, immediate-mode commands, world texts and joysticks into Dear ImGui vertices,
 * flipping y where the source counts upwards. Text takes one path: MakeSpans cuts it into styled
 * spans, LayoutLines measures those into segments and lines, and DrawText aligns and emits them.
 * The three steps share spans_, segments_ and lines_, which every new text overwrites, so a layout
 * is good only until the next measure or draw. Spans and segments point into the caller's
 * characters, which must stay put until the text is drawn. FontSet::Load has to succeed first,
 * because layout measures with the faces that Pick returns.
 */
#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "platform/core/engine.h"
#include "platform/input/joystick.h"
#include "platform/render/font_files.h"
#include "platform/ui/text_mesh_3d.h"
#include "platform/ui/visual_system.h"

namespace {
constexpr float kPi = 3.14159265f;

// Clamps each channel and rounds to the nearest byte, so 0.5 becomes 128 and 1.7 becomes 255. The
// extra alpha multiplies only the colour's own alpha, which is how a node's fade is applied.
ImU32 ToU32(Color c, float alpha = 1) {
    auto b = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// Rotates the vertices added since `from` about `pivot` (GUI pixels), counter-clockwise on screen.
void RotateSince(ImDrawList& dl, int from, ImVec2 pivot, float radians) {
    if (radians == 0) return;
    float c = std::cos(radians), s = std::sin(radians);
    // Vertices are edited in place and the indices stay as they are, so anything appended since
    // `from` turns as one piece, whatever mix of shapes and glyphs it is.
    for (int i = from; i < dl.VtxBuffer.Size; ++i) {
        ImVec2& p = dl.VtxBuffer[i].pos;
        float dx = p.x - pivot.x, dy = p.y - pivot.y;
        // The signs allow for y pointing down: at 90 degrees a point 10 right of the pivot (dx 10,
        // dy 0) lands at dy -10, which is above it.
        p = ImVec2(pivot.x + dx * c + dy * s, pivot.y - dx * s + dy * c);
    }
}

// Inclusive first and last pairs, ended by a zero. ImGui keeps the pointer and reads the list when
// the atlas is built, so it needs static storage.
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Latin and Latin-1
    0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026,  // dashes, quotes, bullet, ellipsis
    0x2190, 0x2193,  // arrows
    0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x25CF, 0x25CF,  // triangles, disc
    0x2605, 0x2606, 0x2665, 0x2665, 0x2713, 0x2713, 0x2717, 0x2717,  // stars, heart, check, cross
    0,
};

// The fallback face's glyphs, as an ImGui range list.
struct FallbackRanges {
    // Two entries per glyph, since each is a range of one character; the extra entry stays zero
    // and ends the list.
    ImWchar list[2 * std::size(FontFiles::kFallbackGlyphs) + 1] = {};
    FallbackRanges() {
        size_t n = 0;
        for (const auto& g : FontFiles::kFallbackGlyphs) {
            list[n++] = static_cast<ImWchar>(g.codepoint);
            list[n++] = static_cast<ImWchar>(g.codepoint);
        }
    }
};
}  // namespace

bool FontSet::Load(ImFontAtlas& atlas, std::string* error) { return Load(atlas, FontFiles::Find(), error); }

bool FontSet::Load(ImFontAtlas& atlas, const FontFiles& files, std::string* error) {
    // Static for the same reason as kGlyphRanges: the atlas holds a pointer to the list until
    // Build.
    static const FallbackRanges fallbackRanges;
    if (!files) {
        if (error) *error = files.error;
        return false;
    }
    for (int i = 0; i < kSizes; ++i) {
        ImFontConfig cfg;
        cfg.OversampleH = i == 0 ? 2 : 1;  // small text needs the sub-pixel help, large text does not
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        ImFontConfig merge = cfg;
        merge.MergeMode = true;  // into the face added just before
        for (bool bold : {false, true}) {
            // A reference to the member slot, so Pick sees the face as soon as it is added. After
            // a failed load some slots may be filled and others null.
            ImFont*& font = bold ? bold_[i] : regular_[i];
            const std::string& file = bold ? files.bold : files.regular;
            font = atlas.AddFontFromFileTTF(file.c_str(), sizes_[i], &cfg, kGlyphRanges);
            if (!font) {
                if (error) *error = "cannot read the font " + file;
                return false;
            }
            // Must directly follow the base face, because merge mode adds to the font added last.
            // With no fallback file, the remapping after Build covers the marks.
            if (!files.fallback.empty())
                atlas.AddFontFromFileTTF(files.fallback.c_str(), sizes_[i], &merge, fallbackRanges.list);
        }
    }
    // The glyph lookups and remaps below work on the tables that Build creates, so they cannot
    // move ahead of it.
    if (!atlas.Build()) return false;
    // A mark the atlas did not get is drawn as its plain twin rather than as the missing-glyph box.
    for (ImFont* font : atlas.Fonts)
        for (const auto& g : FontFiles::kFallbackGlyphs)
            if (!font->FindGlyphNoFallback(static_cast<ImWchar>(g.codepoint)))
                font->AddRemapChar(static_cast<ImWchar>(g.codepoint), static_cast<ImWchar>(g.plain), true);
    return true;
}

// Takes the first base size that is at least 90% of the wanted one, accepting slight enlargement
// over a much larger face. 22 pixels needs 19.8 and gets the 20 face; 23 needs 20.7 and gets the
// 40 one. Beyond the largest, the 72 face is scaled up.
ImFont* FontSet::Pick(float pixels, bool bold) const {
    ImFont* const* set = bold ? bold_ : regular_;
    for (int i = 0; i < kSizes; ++i)
        if (sizes_[i] >= pixels * 0.9f) return set[i];
    return set[kSizes - 1];
}

// Fills spans_ with views, not copies. Without a cache from the caller the tags are parsed through
// scratch_, which the next uncached text reuses.
void UIPainter::MakeSpans(std::string_view text, const TextStyle& st, RichTextCache* parsed) {
    spans_.clear();
    // Text without a '<' cannot hold a tag, so it becomes a single span and skips the parser.
    // Empty text also yields one empty span, which gives it a line height later.
    if (!st.richText || text.find('<') == std::string_view::npos) {
        spans_.push_back({text, st.color, st.size, st.bold});
        return;
    }
    // Tag sizes are in the text's own units; base spans keep the style's pixel size.
    for (const TextRun& r : (parsed ? parsed : &scratch_)->Runs(text)) {
        // A colour tag replaces the hue but is still multiplied by the style's alpha, so coloured
        // words fade together with their label: tag alpha 1 in a style at 0.5 gives 0.5.
        Color c = r.colored ? Color(r.color.r, r.color.g, r.color.b, r.color.a * st.color.a) : st.color;
        // A negative run size means that no size tag applies. Otherwise a size of 20 with tagScale
        // 1.5 becomes 30 pixels.
        spans_.push_back({r.text, c, r.size < 0 ? st.size : r.size * st.tagScale, r.bold || st.bold});
    }
}

// Greedy line breaking over spans_, which it leaves unchanged, so DrawText can repeat it at other
// scales without parsing again. Lines refer to segments_ by index because that vector may
// reallocate as it grows.
void UIPainter::LayoutLines(float scale, float maxWidth, bool wrap) {
    segments_.clear();
    lines_.clear();
    Line line;
    auto endLine = [&](float fallbackHeight) {
        // A line without segments still takes up height, so two newlines in a row leave a visible
        // gap.
        if (line.height == 0) line.height = fallbackHeight;
        lines_.push_back(line);
        line = Line{};
        line.first = segments_.size();
    };
    float lastSize = 0;
    for (const Span& sp : spans_) {
        // Never below one pixel, however far shrinking has gone.
        const float px = std::max(1.f, sp.size * scale);
        ImFont* font = fonts_.Pick(px, sp.bold);
        lastSize = px;
        const char* p = sp.text.data();
        const char* end = p + sp.text.size();
        while (p < end) {
            if (*p == '\n') {
                endLine(px);
                ++p;
                continue;
            }
            // One word, or one run of spaces.
            const char* q = p;
            // A token also ends where its span ends, so a style change inside a word is another
            // place where the line may break.
            bool space = *q == ' ';
            while (q < end && *q != '\n' && ((*q == ' ') == space)) ++q;
            float w = font->CalcTextSizeA(px, FLT_MAX, 0, p, q).x;
            // Asking for something already on the line lets a word wider than maxWidth stand alone
            // and overflow instead of breaking forever. With maxWidth 100, a line at 80 and a word
            // of 30, the word moves down.
            if (wrap && !space && line.count > 0 && line.width + w > maxWidth) {
                // Trailing spaces of the broken line take no room.
                if (!segments_.empty() && line.count > 0) {
                    // Trimming moves the segment's end back and measures it again, so centred and
                    // right-aligned lines are not shifted by invisible spaces. If "ab " is 30 wide
                    // and "ab" 24, the line loses 6.
                    Segment& last = segments_.back();
                    while (last.end > last.begin && last.end[-1] == ' ') --last.end;
                    float nw = last.font->CalcTextSizeA(last.size, FLT_MAX, 0, last.begin, last.end).x;
                    line.width -= last.width - nw;
                    last.width = nw;
                }
                endLine(px);
            }
            // The first line keeps its indentation. With wrapping on, later lines lose theirs,
            // including those begun by a newline.
            if (space && line.count == 0 && !lines_.empty() && wrap) {
                p = q;  // no leading spaces on a wrapped line
                continue;
            }
            Segment* back = line.count > 0 ? &segments_.back() : nullptr;
            // Extends the previous segment when the characters are adjacent in memory and look the
            // same, so a plain line becomes one AddText call instead of one per word. It looks
            // only within the current line, so a segment never spans a break.
            if (back && back->end == p && back->font == font && back->size == px && back->color == sp.color) {
                back->end = q;
                back->width += w;
            } else {
                segments_.push_back({p, q, font, px, sp.color, w});
                ++line.count;
            }
            line.width += w;
            line.height = std::max(line.height, px);
            p = q;
        }
    }
    // The last line is closed even when empty, so there is at least one line and a trailing
    // newline adds an empty one.
    endLine(lastSize);
}

// Overwrites the shared layout, so it must not be called between a layout and the use of its
// lines. Empty text measures zero wide and one line high: 0 by 16 for a plain style of size 16.
glm::vec2 UIPainter::MeasureText(std::string_view text, const TextStyle& style) {
    MakeSpans(text, style, nullptr);
    LayoutLines(1, FLT_MAX, false);
    glm::vec2 size{0, 0};
    for (auto& l : lines_) {
        size.x = std::max(size.x, l.width);
        size.y += l.height * style.lineSpacing;
    }
    return size;
}

// Builds the spans once, lays them out up to five times to find a scale that fits, then emits the
// last layout. A rectangle without width turns off both wrapping and shrinking, leaving a pure
// anchor point.
void UIPainter::DrawText(ImDrawList& dl, const Rect& r, std::string_view text, const TextStyle& st,
                         RichTextCache* parsed) {
    if (text.empty() || st.color.a <= 0) return;
    MakeSpans(text, st, parsed);
    const bool wrap = st.wrap && r.width > 0;
    float scale = 1;
    auto measure = [&](float s) {
        LayoutLines(s, r.width, wrap);
        glm::vec2 size{0, 0};
        for (auto& l : lines_) {
            size.x = std::max(size.x, l.width);
            size.y += l.height * st.lineSpacing;
        }
        return size;
    };
    glm::vec2 size = measure(1);
    if (st.shrinkToFit && r.width > 0 && r.height > 0) {
        // Repeats because glyph widths do not scale exactly and wrapped text reflows at each size.
        // Text of 200 x 20 in a 100 x 30 box takes the tighter ratio, 0.5. The fourth try shrinks
        // 2% further as a margin, and half a pixel of excess is tolerated.
        for (int i = 0; i < 4 && (size.x > r.width + 0.5f || size.y > r.height + 0.5f); ++i) {
            scale *= std::min(r.width / std::max(size.x, 1.f), r.height / std::max(size.y, 1.f)) * (i == 3 ? 0.98f : 1.f);
            size = measure(scale);
        }
    }
    // Relies on the anchors being numbered row by row from the upper left: 5 gives h 2 and v 1,
    // the middle right.
    int h = static_cast<int>(st.alignment) % 3;  // 0 left, 1 centre, 2 right
    int v = static_cast<int>(st.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    // With a zero-height rectangle the offset turns negative, so a 20 pixel block anchored in the
    // middle starts 10 above the point.
    float y = r.y + (v == 0 ? 0 : v == 1 ? (r.height - size.y) * 0.5f : r.height - size.y);
    const float o = st.outline * scale;
    static const ImVec2 kOffsets[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const Line& line : lines_) {
        float x = r.x + (h == 0 ? 0 : h == 1 ? (r.width - line.width) * 0.5f : r.width - line.width);
        // Extra spacing is shared above and below the glyphs: a 20 pixel line at spacing 1.5
        // advances 30 and its text starts 5 down.
        const float lh = line.height * st.lineSpacing;
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const Segment& s = segments_[i];
            // Smaller text on a line sits on the line's bottom.
            ImVec2 pos(std::round(x), std::round(y + (line.height - s.size) * 0.8f + (lh - line.height) * 0.5f));
            // The outline is eight shifted copies, drawn first so that the text covers their
            // middle. It takes the segment's alpha, so it fades with the text.
            if (o > 0) {
                ImU32 oc = ToU32(st.outlineColor, s.color.a);
                for (auto off : kOffsets)
                    dl.AddText(s.font, s.size, ImVec2(pos.x + off.x * o, pos.y + off.y * o), oc, s.begin, s.end);
            }
            dl.AddText(s.font, s.size, pos, ToU32(s.color), s.begin, s.end);
            // The running x stays unrounded; only the drawn position snaps to whole pixels, so
            // rounding errors do not add up along the line.
            x += s.width;
        }
        y += lh;
    }
}

namespace {
// A filled regular polygon of n corners, the first straight up (down when `flip`).
void Polygon(ImDrawList& dl, ImVec2 c, float rad, int n, ImU32 col, bool flip = false) {
    // Room for eight corners, so n must not exceed 8; the shapes below use 3 to 6.
    ImVec2 pts[8];
    for (int i = 0; i < n && i < 8; ++i) {
        // With y down, -90 degrees points up and growing angles run clockwise on screen, the
        // winding ImGui expects for its anti-aliased edges.
        float ang = (flip ? kPi * 0.5f : -kPi * 0.5f) + static_cast<float>(i) * 2 * kPi / static_cast<float>(n);
        pts[i] = ImVec2(c.x + std::cos(ang) * rad, c.y + std::sin(ang) * rad);
    }
    dl.AddConvexPolyFilled(pts, n, col);
}
}  // namespace

// Shapes are sized by radius alone and keep their proportions. An unknown name draws nothing, so
// the caller can choose its own fallback.
bool UIPainter::DrawShape(ImDrawList& dl, const std::string& sp, ImVec2 c, float rad, ImU32 col) {
    if (sp == "circle") {
        dl.AddCircleFilled(c, rad, col, 0);
    } else if (sp == "square") {
        float h = rad * 0.82f;
        dl.AddRectFilled(ImVec2(c.x - h, c.y - h), ImVec2(c.x + h, c.y + h), col);
    } else if (sp == "ring") {
        // The stroke is centred on 0.8 of the radius and is 0.4 wide, so it covers 0.6 to 1.0 and
        // stays inside rad.
        dl.AddCircle(c, rad * 0.8f, col, 0, rad * 0.4f);
    } else if (sp == "triangle") {
        Polygon(dl, c, rad, 3, col);
    } else if (sp == "triangle_down") {
        Polygon(dl, c, rad, 3, col, true);
    } else if (sp == "diamond") {
        Polygon(dl, c, rad, 4, col);
    } else if (sp == "pentagon") {
        Polygon(dl, c, rad, 5, col);
    } else if (sp == "hexagon") {
        Polygon(dl, c, rad, 6, col);
    } else if (sp == "star") {
        ImVec2 pts[10];
        for (int i = 0; i < 10; ++i) {
            float ang = -kPi * 0.5f + static_cast<float>(i) * kPi / 5;
            float rr = (i % 2 == 0) ? rad : rad * 0.45f;
            pts[i] = ImVec2(c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr);
        }
        // A star is not convex, so it is filled as ten triangles around the centre; the modulo
        // joins the last point to the first.
        for (int i = 0; i < 10; ++i) dl.AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], col);
    } else if (sp == "cross") {
        float t = std::max(2.f, rad * 0.42f), m = rad * 0.68f;
        dl.AddLine(ImVec2(c.x - m, c.y - m), ImVec2(c.x + m, c.y + m), col, t);
        dl.AddLine(ImVec2(c.x - m, c.y + m), ImVec2(c.x + m, c.y - m), col, t);
    } else if (sp == "plus") {
        float t = rad * 0.3f;
        dl.AddRectFilled(ImVec2(c.x - rad, c.y - t), ImVec2(c.x + rad, c.y + t), col);
        dl.AddRectFilled(ImVec2(c.x - t, c.y - rad), ImVec2(c.x + t, c.y + rad), col);
    } else {
        return false;
    }
    return true;
}

// Works in two stages: a partial radial fill draws a pie and returns, while a linear fill narrows
// the rectangle before the sprite is chosen by name.
void UIPainter::PaintImage(ImDrawList& dl, const UINode& n, const UIImage& img, glm::vec2 screen) {
    const Rect& sr = n.screenRect;
    float x0 = std::min(sr.x, sr.xMax()), x1 = std::max(sr.x, sr.xMax());
    // Flips to y down, with min and max absorbing negative sizes. On a 600 high screen, a rect at
    // y 100 with height 50 spans 450 to 500.
    float y0 = screen.y - std::max(sr.y, sr.yMax()), y1 = screen.y - std::min(sr.y, sr.yMax());
    float w = x1 - x0, h = y1 - y0;
    if (w <= 0.01f || h <= 0.01f) return;
    const float a = n.alpha;
    const ImU32 col = ToU32(img.color, a);
    const float s = std::abs(n.scale.y);
    const float fill = std::clamp(img.fillAmount, 0.f, 1.f);
    // Taken from the whole rectangle, before a linear fill moves its edges, so shapes built on c
    // and rad keep their full size and place.
    ImVec2 c((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
    float rad = std::min(w, h) * 0.5f;
    const std::string& sp = img.sprite;
    const float outline = img.outlineWidth * s;

    // A full radial image falls through to its normal sprite; a partial one is a pie whatever the
    // sprite name.
    if (img.fillMethod == FillMethod::Radial360 && fill < 1) {
        if (fill <= 0) return;
        // Clockwise from the top, in quarter-turn fans so every piece stays convex.
        float start = -kPi * 0.5f, sweep = fill * 2 * kPi * (img.fillReverse ? -1.f : 1.f);
        // A fill of 0.6 sweeps 216 degrees, which is 2.4 quarter turns, so three pieces of 72
        // degrees each.
        int pieces = static_cast<int>(std::ceil(std::abs(sweep) / (kPi * 0.5f)));
        for (int i = 0; i < pieces; ++i) {
            float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(pieces);
            float a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(pieces);
            dl.PathLineTo(c);
            dl.PathArcTo(c, rad, a0, a1, 8);
            dl.PathFillConvex(col);
        }
        return;
    }
    // The edge where filling starts stays fixed: 200 wide at 0.25 keeps the left 50 pixels, or the
    // right 50 when reversed.
    if (img.fillMethod == FillMethod::Horizontal) {
        if (img.fillReverse) x0 = x1 - w * fill;
        else x1 = x0 + w * fill;
    } else if (img.fillMethod == FillMethod::Vertical) {
        // y0 is the top on screen, so a normal fill rises from the bottom by lowering y0, and a
        // reversed one hangs from the top.
        if (img.fillReverse) y1 = y0 + h * fill;
        else y0 = y1 - h * fill;
    }
    // Measured again for the shapes below; a fill of zero leaves no area and ends here.
    w = x1 - x0;
    h = y1 - y0;
    if (w <= 0.01f || h <= 0.01f) return;

    if (sp.empty() || sp == "rect") {
        float round = std::min(img.cornerRadius * s, std::min(w, h) * 0.5f);
        // The gradient needs square corners because ImGui's multi-colour rectangle has no
        // rounding; with rounded corners the plain colour is used.
        if (img.gradientBottom.a > 0 && round <= 0) {
            ImU32 bottom = ToU32(img.gradientBottom, a);
            dl.AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x1, y1), col, col, bottom, bottom);
        } else {
            dl.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), col, round);
        }
        // Strokes are centred on their path, so insetting by half the width keeps the outline
        // inside the rectangle: width 4 is drawn along x0 + 2 and covers x0 to x0 + 4.
        if (outline > 0)
            dl.AddRect(ImVec2(x0 + outline * 0.5f, y0 + outline * 0.5f), ImVec2(x1 - outline * 0.5f, y1 - outline * 0.5f),
                       ToU32(img.outlineColor, a), std::max(0.f, round - outline * 0.5f), 0, outline);
    } else if (sp == "circle") {
        dl.AddCircleFilled(c, rad, col, 0);
        if (outline > 0) dl.AddCircle(c, rad - outline * 0.5f, ToU32(img.outlineColor, a), 0, outline);
    } else if (sp == "ring") {
        // For a ring the outline width serves as the band's thickness, with a quarter of the
        // radius when it is zero.
        float t = outline > 0 ? outline : rad * 0.25f;
        dl.AddCircle(c, rad - t * 0.5f, col, 0, t);
    } else if (sp == "triangle") {
        dl.AddTriangleFilled(ImVec2(c.x, y0), ImVec2(x1, y1), ImVec2(x0, y1), col);
    } else if (sp == "arrow") {
        float neck = x0 + w * 0.55f;
        // The shaft runs one pixel into the head so that no seam shows between the two pieces.
        dl.AddRectFilled(ImVec2(x0, c.y - h * 0.18f), ImVec2(neck + 1, c.y + h * 0.18f), col);
        dl.AddTriangleFilled(ImVec2(neck, y0), ImVec2(x1, c.y), ImVec2(neck, y1), col);
    } else if (sp == "star") {
        ImVec2 pts[10];
        for (int i = 0; i < 10; ++i) {
            float ang = -kPi * 0.5f + static_cast<float>(i) * kPi / 5;
            float rr = (i % 2 == 0) ? rad : rad * 0.45f;
            pts[i] = ImVec2(c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr);
        }
        for (int i = 0; i < 10; ++i) dl.AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], col);
    } else if (sp == "check") {
        ImVec2 pts[3] = {{x0 + w * 0.15f, y0 + h * 0.55f}, {x0 + w * 0.42f, y0 + h * 0.8f}, {x0 + w * 0.88f, y0 + h * 0.22f}};
        dl.AddPolyline(pts, 3, col, 0, std::max(2.f, rad * 0.3f));
    } else if (sp == "cross") {
        float t = std::max(2.f, rad * 0.28f), m = rad * 0.6f;
        dl.AddLine(ImVec2(c.x - m, c.y - m), ImVec2(c.x + m, c.y + m), col, t);
        dl.AddLine(ImVec2(c.x - m, c.y + m), ImVec2(c.x + m, c.y - m), col, t);
    } else if (sp == "heart") {
        float r2 = rad * 0.5f;
        dl.AddCircleFilled(ImVec2(c.x - r2, c.y - r2 * 0.4f), r2, col);
        dl.AddCircleFilled(ImVec2(c.x + r2, c.y - r2 * 0.4f), r2, col);
        dl.AddTriangleFilled(ImVec2(c.x - rad * 0.97f, c.y - r2 * 0.1f), ImVec2(c.x + rad * 0.97f, c.y - r2 * 0.1f),
                             ImVec2(c.x, c.y + rad * 0.9f), col);
    } else if (!DrawShape(dl, sp, c, rad, col)) {
        // Reached only when DrawShape did not know the name, so an unknown sprite still shows as a
        // rectangle.
        dl.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), col, std::min(img.cornerRadius * s, std::min(w, h) * 0.5f));
    }
}

// Nodes are painted in the order given, later ones on top, so the list must already be in drawing
// order.
void UIPainter::PaintUI(ImDrawList& dl, const std::vector<UINode>& nodes, glm::vec2 screen,
                        const std::function<void(ImDrawList&, const UINode&)>& after) {
    for (const UINode& n : nodes) {
        // A node this faint is skipped entirely, and `after` is not called for it.
        if (n.alpha <= 0.001f) continue;
        // Noted before anything is drawn, so that the image and text of the node rotate together.
        int first = dl.VtxBuffer.Size;
        // A clear fill with an outline (a stamp, a frame) still draws its outline.
        const UIImage* img = n.image;
        if (img && img->enabled && (img->color.a > 0 || (img->outlineWidth > 0 && img->outlineColor.a > 0)))
            PaintImage(dl, n, *img, screen);
        if (n.text && n.text->enabled && !n.text->text.empty()) {
            const UIText& t = *n.text;
            const Rect& sr = n.screenRect;
            Rect gr{std::min(sr.x, sr.xMax()), screen.y - std::max(sr.y, sr.yMax()), std::abs(sr.width), std::abs(sr.height)};
            float s = std::abs(n.scale.y);
            if (s * t.fontSize >= 1) {
                TextStyle st;
                st.color = Color(t.color.r, t.color.g, t.color.b, t.color.a * n.alpha);
                st.size = t.fontSize * s;
                st.tagScale = s;
                st.bold = t.bold;
                st.richText = t.richText;
                st.alignment = t.alignment;
                st.wrap = t.wrap;
                st.shrinkToFit = t.shrinkToFit;
                st.lineSpacing = t.lineSpacing;
                st.outline = t.outline ? t.outlineWidth * s : 0;
                st.outlineColor = t.outlineColor;
                DrawText(dl, gr, t.text, st, &t.parsedText());
            }
        }
        // The pivot is found in y-up screen space and then flipped: a rect at (100, 100) of 200 x
        // 50 with pivot (0.5, 0.5) gives (200, 125), or y 475 on a 600 high screen.
        if (n.rotation != 0 && dl.VtxBuffer.Size > first) {
            glm::vec2 pivot = n.rect ? n.screenRect.min() + n.rect->pivot * n.screenRect.size() : n.screenRect.center();
            RotateSince(dl, first, ImVec2(pivot.x, screen.y - pivot.y), n.rotation);
        }
        // Called after the rotation, so geometry that the callback adds is not turned with the
        // node.
        if (after) after(dl, n);
    }
}

// Command rectangles are used without a flip, so they must already be in GUI pixels. Empty
// textures are skipped, but a label with an empty rectangle still draws, anchored at its point.
void UIPainter::PaintGui(ImDrawList& dl, const std::vector<GuiCommand>& cmds) {
    for (const GuiCommand& c : cmds) {
        if (c.kind == GuiCommand::Kind::Texture) {
            if (c.rect.width <= 0 || c.rect.height <= 0) continue;
            dl.AddRectFilled(ImVec2(c.rect.x, c.rect.y), ImVec2(c.rect.xMax(), c.rect.yMax()), ToU32(c.color));
        } else {
            TextStyle st;
            st.color = c.color;
            st.size = c.fontSize > 0 ? c.fontSize : 16;
            st.alignment = c.alignment;
            DrawText(dl, c.rect, c.name, st);
        }
    }
}

void UIPainter::PaintWorldTexts(ImDrawList& dl, const Camera& cam, glm::vec2 screen) {
    // Pixels covered by one world unit at depth 1: about 935 for a 1080 high screen at 60 degrees.
    // The clamp keeps the tangent away from zero and infinity.
    const float focal = screen.y / (2 * std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.f, 179.f)) * 0.5f));
    for (auto& ref : VisualSystem::Get().texts()) {
        const TextMesh3D* t = ref.get();
        if (!t->enabled || (t->text.empty() && t->badge.empty()) || !t->gameObject().activeInHierarchy()) continue;
        glm::vec3 p = cam.WorldToScreenPoint(t->transform().position());
        // Drops points behind or too near the camera before the depth is used as a divisor.
        if (p.z <= cam.nearClipPlane) continue;
        // Size falls with depth: at focal 935, a character size of 1 at depth 10 gives 93.5
        // pixels. Results under 2 pixels or taller than the screen are skipped.
        float px = t->characterSize * std::abs(t->transform().lossyScale().y) * focal / p.z;
        if (px < 2 || px > screen.y) continue;
        TextStyle st;
        st.color = t->color;
        st.size = px;
        // Converts tag sizes from the text's font units: 80 pixels for a font size of 40 gives 2,
        // so a tag of 20 draws at 40 pixels.
        st.tagScale = px / std::max(1.f, t->fontSize);
        st.bold = t->bold;
        st.richText = t->richText;
        st.alignment = t->anchor;
        st.outline = t->outline ? std::max(1.f, px * 0.06f) : 0;
        st.outlineColor = t->outlineColor;
        if (!t->badge.empty()) {
            // A shape left of the text, on a pale disc that keeps dark colours apart from the ground.
            float r = px * 0.55f;
            glm::vec2 size = MeasureText(t->text, st);
            // The offset assumes text centred on the point. At 20 pixels r is 11, so a label 100
            // wide puts the badge 50 + 14.3 to the left, and its 13.75 disc just clears the text.
            // Without text the badge sits on the point itself.
            ImVec2 c(t->text.empty() ? p.x : p.x - size.x * 0.5f - r * 1.3f, screen.y - p.y);
            dl.AddCircleFilled(c, r * 1.25f, ToU32(t->badgeBackground, 1), 0);
            DrawShape(dl, t->badge, c, r, ToU32(t->badgeColor, 1));
        }
        // The zero-size rectangle makes the anchor alone place the text around the projected
        // point; a badge without text returns from DrawText at once.
        DrawText(dl, Rect{p.x, screen.y - p.y, 0, 0}, t->text, st, &t->parsedText());
    }
}

void UIPainter::PaintJoysticks(ImDrawList& dl) {
    for (Joystick* j : Engine::Get().FindObjectsOfType<Joystick>()) {
        if (!j->visible() || !j->isActiveAndEnabled()) continue;
        float r = j->radiusPixels();
        // Both positions are used without a y flip, so the joystick has to supply GUI pixels.
        ImVec2 b(j->baseCenter().x, j->baseCenter().y), k(j->knobPosition().x, j->knobPosition().y);
        dl.AddCircleFilled(b, r, IM_COL32(255, 255, 255, 60), 40);
        dl.AddCircle(b, r, IM_COL32(255, 255, 255, 150), 40, std::max(2.f, r * 0.04f));
        // Drawn last so that the knob stays above the base and its rim.
        dl.AddCircleFilled(k, r * 0.42f, IM_COL32(255, 255, 255, 200), 32);
    }
}
