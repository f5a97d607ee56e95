/*
 * Turns the HUD's JSON file into a HudLayout by way of a table. Each row of kParts ties a part's
 * JSON name to its HudBox member and to a set of key bits, and ReadPart uses those bits both to
 * refuse stray keys and to choose what to read and check. Load handles the few top-level values
 * itself, then runs ReadPart over the table. Once the document is known to be an object, problems
 * are collected rather than stopping the load, and a layout comes back only if none were added.
 */
#include "ui/hud_layout.h"

#include <vector>

#include "content/content_reader.h"

namespace {
// One bit per JSON key, so a part's keys combine with | and are tested with &. A new bit also
// needs its own read in ReadPart, or a row in kGaps.
enum Key : unsigned {
    kAnchor = 1u << 0, kSize = 1u << 1, kPos = 1u << 2, kFont = 1u << 3, kCorner = 1u << 4, kInset = 1u << 5,
    kSpacing = 1u << 6, kPadding = 1u << 7, kOutline = 1u << 8, kTop = 1u << 9, kBottom = 1u << 10, kWidth = 1u << 11,
};

// `box` is a pointer to member: the table stays constant and Load applies it to the layout it is
// filling, as layout.*p.box.
struct Part {
    const char* name;
    HudBox HudLayout::*box;
    unsigned keys;  // every one required, no other allowed
};

constexpr unsigned kText = kAnchor | kSize | kFont;
// A HudBox added to HudLayout needs a row here too. Without one it keeps its defaults, and its
// name in the file is refused as an unknown part.
const Part kParts[] = {
    {"levelText", &HudLayout::levelText, kText | kPos},
    {"scoreBoard", &HudLayout::scoreBoard, kSize | kPos | kCorner | kInset | kSpacing | kPadding},
    {"countDown", &HudLayout::countDown, kText},
    {"pauseButton", &HudLayout::pauseButton, kAnchor | kSize | kPos},
    {"tooHeavyText", &HudLayout::tooHeavyText, kText},
    {"missionPopup", &HudLayout::missionPopup, kSize | kCorner},
    {"missionTitle", &HudLayout::missionTitle, kText},
    {"missionText", &HudLayout::missionText, kText},
    {"missionButton", &HudLayout::missionButton, kAnchor | kSize},
    {"winBanner", &HudLayout::winBanner, kAnchor | kSize | kCorner},
    {"winText", &HudLayout::winText, kText},
    {"resultPopup", &HudLayout::resultPopup, kWidth | kCorner | kTop | kBottom},
    {"resultTitle", &HudLayout::resultTitle, kText | kPos},
    {"resultRow", &HudLayout::resultRow, kSize | kCorner | kSpacing},
    {"rankText", &HudLayout::rankText, kText},
    {"teamName", &HudLayout::teamName, kText},
    {"loseStamp", &HudLayout::loseStamp, kAnchor | kSize | kPos | kCorner | kOutline},
    {"loseText", &HudLayout::loseText, kText},
    {"resultButton", &HudLayout::resultButton, kAnchor | kSize | kPos},
    {"guideRibbon", &HudLayout::guideRibbon, kAnchor | kSize | kCorner},
    {"guideText", &HudLayout::guideText, kText},
    {"handGuide", &HudLayout::handGuide, kAnchor | kSize},
    {"handIcon", &HudLayout::handIcon, kAnchor | kSize | kCorner},
    {"handText", &HudLayout::handText, kText},
    {"tutorialNextButton", &HudLayout::tutorialNextButton, kAnchor | kSize},
};

// Keys that share one rule, a single number of 0 or more. Width and font are handled apart because
// 0 is refused for them.
struct Gap {
    Key key;
    const char* name;
    float HudBox::*value;
};
const Gap kGaps[] = {
    {kCorner, "corner", &HudBox::corner}, {kInset, "inset", &HudBox::inset},
    {kSpacing, "spacing", &HudBox::spacing}, {kPadding, "padding", &HudBox::padding},
    {kOutline, "outline", &HudBox::outline}, {kTop, "top", &HudBox::top},
    {kBottom, "bottom", &HudBox::bottom},
};

// Fills `box` in place and returns whether the part passed. A value is stored before its range is
// checked, so an anchor of 1.2 is in `box` even though the result is false. Load ignores the
// result and goes by the error count, so a new check must report through `r` to have an effect.
bool ReadPart(JsonReader& r, const nlohmann::json& doc, const Part& part, HudBox& box) {
    const nlohmann::json* j = r.Find(doc, "", part.name);
    if (!j) return false;
    const std::string field = part.name;
    std::vector<std::string_view> allowed;
    if (part.keys & kAnchor) allowed.push_back("anchor");
    if (part.keys & kSize) allowed.push_back("size");
    if (part.keys & kPos) allowed.push_back("pos");
    if (part.keys & kWidth) allowed.push_back("width");
    if (part.keys & kFont) allowed.push_back("font");
    for (const Gap& g : kGaps)
        if (part.keys & g.key) allowed.push_back(g.name);
    // Must come before the loop over items(), which would hand out an array's indexes as if they
    // were keys.
    if (!j->is_object()) return r.Object(*j, field, {});
    bool ok = true;
    // Catches misspelled keys and keys the part has no use for: countDown has only kText, so a
    // "pos" there is an error. "comment" is let through in any part.
    for (const auto& [key, value] : j->items()) {
        if (key == "comment") continue;
        bool known = false;
        for (auto a : allowed) known = known || key == a;
        if (!known) {
            r.Error(JsonReader::Member(field, key), "unknown key for this part");
            ok = false;
        }
    }
    // The range is tested only after a successful read, so one bad value isn't reported twice.
    // Both ends are allowed: 0 and 1 are the parent's edges.
    if (part.keys & kAnchor) {
        if (!r.Vec2(*j, field, "anchor", box.anchor)) ok = false;
        else if (box.anchor.x < 0 || box.anchor.x > 1 || box.anchor.y < 0 || box.anchor.y > 1) {
            r.Error(JsonReader::Member(field, "anchor"), "expected shares of the parent between 0 and 1");
            ok = false;
        }
    }
    if (part.keys & kSize) {
        if (!r.Vec2(*j, field, "size", box.size)) ok = false;
        else if (box.size.x <= 0 || box.size.y <= 0) {
            r.Error(JsonReader::Member(field, "size"), "expected a width and a height above 0");
            ok = false;
        }
    }
    // No range check, as an offset may be negative.
    if ((part.keys & kPos) && !r.Vec2(*j, field, "pos", box.pos)) ok = false;
    if (part.keys & kWidth) {
        if (!r.Float(*j, field, "width", box.width)) ok = false;
        else if (box.width <= 0) {
            r.Error(JsonReader::Member(field, "width"), "expected a width above 0");
            ok = false;
        }
    }
    if (part.keys & kFont) {
        if (!r.Float(*j, field, "font", box.font)) ok = false;
        else if (box.font <= 0) {
            r.Error(JsonReader::Member(field, "font"), "expected a text size above 0");
            ok = false;
        }
    }
    for (const Gap& g : kGaps) {
        if (!(part.keys & g.key)) continue;
        if (!r.Float(*j, field, g.name, box.*g.value)) ok = false;
        else if (box.*g.value < 0) {
            r.Error(JsonReader::Member(field, g.name), "expected 0 or more");
            ok = false;
        }
    }
    return ok;
}
}  // namespace

// An empty directory gives the bare file name, relative to the working directory. "content" and
// "content/" both lead to content/hud.json.
std::optional<HudLayout> HudLayout::LoadFromDirectory(const std::string& directory, LoadResult& result) {
    if (directory.empty()) return Load(kHudLayoutFile, result);
    return Load(directory.back() == '/' ? directory + kHudLayoutFile : directory + "/" + kHudLayoutFile, result);
}

std::optional<HudLayout> HudLayout::Load(const std::string& path, LoadResult& result) {
    JsonReader r = ContentReader(path, result);
    // `result` may already hold errors from an earlier load, so success is judged by growth of the
    // count and not by an empty list.
    const size_t errorsBefore = result.errors.size();
    auto doc = r.ParseFile(kContentFileLimits);
    if (!doc) return std::nullopt;
    // The views stay valid because they point at string literals, here and in kParts.
    std::vector<std::string_view> top = {"bannerBand", "joystickArea", "minFontPixels"};
    for (const Part& p : kParts) top.push_back(p.name);
    if (!doc->is_object()) {
        r.Object(*doc, "", {});
        return std::nullopt;
    }
    for (const auto& [key, value] : doc->items()) {
        bool known = key == "comment";
        for (auto t : top) known = known || key == t;
        if (!known) r.Error(key, "unknown part of the HUD");
    }
    HudLayout layout;
    if (r.Float(*doc, "", "bannerBand", layout.bannerBand) && layout.bannerBand < 0)
        r.Error("bannerBand", "expected 0 or more");
    // Optional: when the key is absent the default 0 stays, which means no floor and passes the
    // check.
    if (r.Float(*doc, "", "minFontPixels", layout.minFontPixels, /*required=*/false) && layout.minFontPixels < 0)
        r.Error("minFontPixels", "expected 0 or more");
    // The area must have a size and lie within the screen: x 0.5 with width 0.6 ends at 1.1 and is
    // refused.
    if (const nlohmann::json* area = r.Find(*doc, "", "joystickArea")) {
        float a[4];
        if (r.VecValue(*area, "joystickArea", a, 4)) {
            layout.joystickArea = {a[0], a[1], a[2], a[3]};
            if (a[0] < 0 || a[1] < 0 || a[2] <= 0 || a[3] <= 0 || a[0] + a[2] > 1 || a[1] + a[3] > 1)
                r.Error("joystickArea", "expected x, y, width and height inside the screen (shares from 0 to 1)");
        }
    }
    // Runs through the whole table even after a failure, so one load lists the problems of all
    // parts.
    for (const Part& p : kParts) ReadPart(r, *doc, p, layout.*p.box);
    if (result.errors.size() != errorsBefore) return std::nullopt;
    return layout;
}
