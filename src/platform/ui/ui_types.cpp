/*
 * Turns hex colour text into float channels, two digits each. HexColor relies on a failed parse
 * leaving its output alone.
 */
#include "platform/ui/ui_types.h"

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseHexColor(std::string_view hex, Color& out) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha stays 1 when only six digits come: "#FF8000" gives 1, 128/255 (about 0.5), 0, 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

Color HexColor(std::string_view hex, Color fallback) {
    Color c = fallback;
    ParseHexColor(hex, c);
    return c;
}
