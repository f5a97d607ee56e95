/*
 * Turns the menu's JSON into a MenuContent, collecting the problems it finds instead of stopping
 * at the first. Both entry points parse under the same limits and hand over to FromParsed, which
 * lets Check fill a local MenuContent and passes it on only if no error was added. The Checker
 * methods report by appending to the shared result, so success is judged by that list and not by
 * their return values.
 */
#include "zombie/menu/menu_content.h"

#include <cmath>
#include <utility>

#include "platform/core/content_dir.h"
#include "platform/core/log.h"
#include "platform/storage/json_input.h"

namespace {
using json = nlohmann::json;

// Holds a reference to the result, which must outlive it; FromParsed declares the result first.
class Checker {
public:
    Checker(std::string source, MenuContentResult& result) : source_(std::move(source)), result_(result) {}

    void Error(const std::string& field, const std::string& message) {
        // An empty field drops the middle part, for problems that concern the document as a whole.
        result_.errors.push_back(source_ + ": " + (field.empty() ? "" : field + ": ") + message);
    }

    // The array under key, with between 1 and kMenuMaxTypes entries; null after a reported problem.
    const json* TypeArray(const json& root, const std::string& key) {
        // An explicit null counts as missing, not as a wrong type.
        auto it = root.find(key);
        if (it == root.end() || it->is_null()) {
            Error(key, "missing (one entry per zombie type)");
            return nullptr;
        }
        if (!it->is_array()) {
            Error(key, std::string("must be an array, not ") + it->type_name());
            return nullptr;
        }
        if (it->empty() || it->size() > static_cast<size_t>(kMenuMaxTypes)) {
            Error(key, "must hold 1 to " + std::to_string(kMenuMaxTypes) + " entries, not " + std::to_string(it->size()));
            return nullptr;
        }
        // Points into root, so it is usable only while the parsed document lives.
        return &*it;
    }

    // On failure out keeps its value, so a refused text leaves the default in place.
    bool String(const json& v, const std::string& path, std::string& out, bool nonEmpty) {
        if (!v.is_string()) {
            Error(path, std::string("must be a string, not ") + v.type_name());
            return false;
        }
        std::string s = v.get<std::string>();
        if (nonEmpty && s.empty()) {
            Error(path, "must not be empty");
            return false;
        }
        out = std::move(s);
        return true;
    }

    bool Float(const json& v, const std::string& path, float& out, float minExclusive, float maxInclusive) {
        if (!v.is_number()) {
            Error(path, std::string("must be a number, not ") + v.type_name());
            return false;
        }
        double d = v.get<double>();
        // The lower bound is excluded and the upper one included: for a price factor 0 is refused
        // and 100 accepted. A zero factor would make upgrades free.
        if (!std::isfinite(d) || d <= minExclusive || d > maxInclusive) {
            Error(path, "must be above " + Num(minExclusive) + " and at most " + Num(maxInclusive) + ", not " + v.dump());
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool Int(const json& v, const std::string& path, int& out) {
        // Goes by how the number is written: 3 passes, while 3.0 is parsed as a floating-point
        // number and refused.
        if (!v.is_number_integer()) {
            Error(path, std::string("must be a whole number, not ") + v.dump());
            return false;
        }
        // Read at 64 bits, so 3000000000 is reported as out of range instead of wrapping in the
        // int.
        int64_t i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) {
            Error(path, "out of range: " + v.dump());
            return false;
        }
        out = static_cast<int>(i);
        return true;
    }

    void SameLength(const std::string& key, size_t n, size_t types) {
        if (n != types)
            Error(key, "has " + std::to_string(n) + " entries but zombieObj has " + std::to_string(types) +
                           " (one per zombie type)");
    }

private:
    static std::string Num(float f) {
        // 100 is first written as "100.000000". Trimming zeros stops at the point, which keeps the
        // zeros of the whole part, and the point is removed last, giving "100".
        std::string s = std::to_string(f);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    std::string source_;
    MenuContentResult& result_;
};

bool KnownKey(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

void Check(const json& root, Checker& c, MenuContent& m) {
    if (!root.is_object()) {
        c.Error("", std::string("must hold a JSON object, not ") + root.type_name());
        return;
    }
    // Makes a misspelt name visible. Writing "zombieXs" gives two errors: this one, and the
    // missing "zombieXS" further down.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!KnownKey(it.key(), {"comment", "zombieObj", "zombieXS", "skillStr", "zombieUnlockLevel", "texts",
                                 "successSeconds"}))
            c.Error(it.key(), "unknown field");

    if (const json* a = c.TypeArray(root, "zombieObj")) {
        // Sized before reading, so that each entry has a place to be written to and a refused one
        // still counts towards the length.
        m.zombieObj.assign(a->size(), "");
        for (size_t i = 0; i < a->size(); ++i)
            c.String((*a)[i], JsonInput::ElementPath("zombieObj", i), m.zombieObj[i], true);
    }
    // Zero when zombieObj is missing or refused. The length comparisons are then skipped, since
    // they would only repeat that problem in other words.
    const size_t types = m.zombieObj.size();
    if (const json* a = c.TypeArray(root, "zombieXS")) {
        m.zombieXS.assign(a->size(), 1.f);
        for (size_t i = 0; i < a->size(); ++i)
            c.Float((*a)[i], JsonInput::ElementPath("zombieXS", i), m.zombieXS[i], 0.f, kMenuMaxPriceFactor);
        if (types) c.SameLength("zombieXS", a->size(), types);
    }
    if (const json* a = c.TypeArray(root, "skillStr")) {
        m.skillStr.assign(a->size(), "");
        // Unlike the template names, a description may be empty.
        for (size_t i = 0; i < a->size(); ++i)
            c.String((*a)[i], JsonInput::ElementPath("skillStr", i), m.skillStr[i], false);
        if (types) c.SameLength("skillStr", a->size(), types);
    }
    if (const json* a = c.TypeArray(root, "zombieUnlockLevel")) {
        m.zombieUnlockLevel.assign(a->size(), 1);
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string path = JsonInput::ElementPath("zombieUnlockLevel", i);
            // A reference, so that Int fills the entry and the comparison and message below read
            // the same value. For three types the only accepted list is 1, 2, 3.
            int& level = m.zombieUnlockLevel[i];
            // A city level draws its zombies from the types 0 .. level - 1, so type t first appears at t + 1.
            if (c.Int((*a)[i], path, level) && level != static_cast<int>(i) + 1)
                c.Error(path, "must be " + std::to_string(i + 1) + ": type " + std::to_string(i) +
                                  " first appears in the city at level " + std::to_string(i + 1) + ", not " +
                                  std::to_string(level));
        }
        if (types) c.SameLength("zombieUnlockLevel", a->size(), types);
    }

    // Optional as a whole and key by key: what is absent keeps the default from MenuContent, but a
    // text that is given must not be empty.
    if (auto it = root.find("texts"); it != root.end()) {
        if (!it->is_object()) {
            c.Error("texts", std::string("must be an object, not ") + it->type_name());
        } else {
            // Pairs each JSON key with the member it fills. A new text needs an entry here, or its
            // key is reported as unknown.
            const std::pair<const char*, std::string*> texts[] = {
                {"unlock", &m.unlockText}, {"success", &m.successText}, {"noMoney", &m.noMoneyText},
                {"ok", &m.okLabel},         {"play", &m.playLabel},       {"life", &m.lifeLabel},
                {"attack", &m.atkLabel},    {"speed", &m.speedLabel}};
            for (auto t = it->begin(); t != it->end(); ++t) {
                const std::string path = JsonInput::MemberPath("texts", t.key());
                bool known = false;
                for (auto& [key, target] : texts)
                    if (t.key() == key) {
                        known = true;
                        c.String(*t, path, *target, true);
                    }
                if (!known && t.key() != "comment") c.Error(path, "unknown field");
            }
        }
    }
    if (auto it = root.find("successSeconds"); it != root.end())
        c.Float(*it, "successSeconds", m.successSeconds, 0.f, 60.f);
}

MenuContentResult FromParsed(const JsonInput::Result& parsed, const std::string& source, MenuContent& out) {
    MenuContentResult result;
    Checker c(source, result);
    // Without a parsed document there is nothing to check, so the parse problem is the only error
    // returned.
    if (!parsed.ok) {
        result.errors.push_back(parsed.error.empty() ? source + ": cannot be read" : parsed.error);
        return result;
    }
    // Filled apart from out, because Check goes on after an error and may leave it half set.
    MenuContent m;
    Check(parsed.value, c, m);
    result.ok = result.errors.empty();
    if (result.ok) out = std::move(m);
    return result;
}

JsonInput::Limits AuthoredLimits() {
    JsonInput::Limits limits;
    limits.uniqueKeys = true;
    return limits;
}
}  // namespace

// Ends each error with a line break; without errors the string is empty.
std::string MenuContentResult::Summary() const {
    std::string s;
    for (const auto& e : errors) s += e + "\n";
    return s;
}

MenuContentResult LoadMenuContent(const std::string& path, MenuContent& out) {
    return FromParsed(JsonInput::ReadFile(path, AuthoredLimits()), path, out);
}

MenuContentResult ParseMenuContent(const std::string& text, const std::string& source, MenuContent& out) {
    return FromParsed(JsonInput::Parse(text, source, AuthoredLimits()), source, out);
}

std::string DefaultMenuContentPath() {
    // When the folder is not found the reason is logged and the path returned is empty.
    ContentLookup found = ContentDir::Folder("zombie");
    if (!found) Log::Error("[MenuContent] {}", found.error);
    return found ? (found.path / "menu.json").string() : std::string();
}
