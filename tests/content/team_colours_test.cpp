// Team colours must tell the player's colony apart from every bot's, also for colour-blind players:
// CIEDE2000 differences in normal vision and under protan, deutan and tritan simulation (Machado et al.
// 2009, full severity, applied in linear RGB).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content_fixture.h"

namespace {

using Rgb = std::array<double, 3>;  // 0..1 sRGB
using Mat = std::array<std::array<double, 3>, 3>;

// Undoes the sRGB curve: a straight line near black, a power curve above it. Both the simulation
// matrices and the XYZ conversion in Lab need linear light.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) {
    // A simulated channel can leave 0..1: pure green under kProtan gives red 1.052583, which is
    // cut to 1 here.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// In each of these matrices every row sums to 1 within rounding, so greys and white pass through
// unchanged. Rows give the output channel, columns the linear input red, green and blue.
const Mat kProtan = {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
const Mat kDeutan = {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Mat kTritan = {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

Rgb Simulate(const Rgb& c, const Mat* m) {
    if (!m) return c;
    Rgb lin{ToLinear(c[0]), ToLinear(c[1]), ToLinear(c[2])}, out{};
    for (int i = 0; i < 3; ++i) out[i] = ToSrgb((*m)[i][0] * lin[0] + (*m)[i][1] * lin[1] + (*m)[i][2] * lin[2]);
    return out;
}

Rgb Lab(const Rgb& c) {
    double r = ToLinear(c[0]), g = ToLinear(c[1]), b = ToLinear(c[2]);
    // Dividing x and z by the white point makes white come out near L 100, a 0, b 0.
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Deg(double rad) { return rad * 180 / M_PI; }
double Rad(double deg) { return deg * M_PI / 180; }

double DeltaE2000(const Rgb& p, const Rgb& q) {
    auto [L1, a1, b1] = p;
    auto [L2, a2, b2] = q;
    double Cb = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    // G stretches the a axis for weak colours: at zero mean chroma it is 0.5, so a grows by half,
    // and it falls toward 0 as chroma rises.
    double G = 0.5 * (1 - std::sqrt(std::pow(Cb, 7) / (std::pow(Cb, 7) + std::pow(25, 7))));
    double a1p = (1 + G) * a1, a2p = (1 + G) * a2;
    double C1 = std::hypot(a1p, b1), C2 = std::hypot(a2p, b2);
    // Hues are brought into 0..360, so -90 becomes 270. A colour without chroma has no hue and
    // gets 0.
    double h1 = C1 ? std::fmod(Deg(std::atan2(b1, a1p)) + 360, 360) : 0;
    double h2 = C2 ? std::fmod(Deg(std::atan2(b2, a2p)) + 360, 360) : 0;
    double dh = 0;
    if (C1 * C2 != 0) {
        // Takes the short way round the circle: from 350 to 10 the raw -340 becomes 20.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    double dL = L2 - L1, dC = C2 - C1, dH = 2 * std::sqrt(C1 * C2) * std::sin(Rad(dh / 2));
    double Lb = (L1 + L2) / 2, Cbp = (C1 + C2) / 2;
    // If either colour is grey its hue is 0, so the sum is simply the other one's hue.
    double hb = h1 + h2;
    if (C1 * C2 != 0) {
        hb = (h1 + h2) / 2;
        // A plain mean lands on the wrong side when the hues straddle zero: 350 and 20 average to
        // 185, which becomes 5.
        if (std::abs(h1 - h2) > 180) hb += hb < 180 ? 180 : -180;
    }
    double T = 1 - 0.17 * std::cos(Rad(hb - 30)) + 0.24 * std::cos(Rad(2 * hb)) + 0.32 * std::cos(Rad(3 * hb + 6)) -
               0.20 * std::cos(Rad(4 * hb - 63));
    double dTheta = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    double RC = 2 * std::sqrt(std::pow(Cbp, 7) / (std::pow(Cbp, 7) + std::pow(25, 7)));
    double SL = 1 + 0.015 * std::pow(Lb - 50, 2) / std::sqrt(20 + std::pow(Lb - 50, 2));
    double SC = 1 + 0.045 * Cbp, SH = 1 + 0.015 * Cbp * T;
    // Couples the chroma and hue terms, mainly for blues, since dTheta peaks at a mean hue of 275.
    double RT = -std::sin(Rad(2 * dTheta)) * RC;
    return std::sqrt(std::pow(dL / SL, 2) + std::pow(dC / SC, 2) + std::pow(dH / SH, 2) + RT * (dC / SC) * (dH / SH));
}

// Expects a leading # and six hex digits: #FF8000 gives 1, 128/255 and 0.
Rgb Hex(const std::string& h) {
    auto byte = [&](size_t i) { return std::stoi(h.substr(i, 2), nullptr, 16) / 255.0; };
    return {byte(1), byte(3), byte(5)};
}

double Difference(const Rgb& a, const Rgb& b, const Mat* vision) {
    return DeltaE2000(Lab(Simulate(a, vision)), Lab(Simulate(b, vision)));
}

}  // namespace

TEST(TeamColours, KnownPairsMatchPublishedDifferences) {
    // Sharma, Wu and Dalal's test pairs, given here as the Lab values they publish.
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-3);
    // The second hue comes out near 332.5 against 0, so this pair runs both wrap-around
    // corrections.
    EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-3);
    EXPECT_NEAR(DeltaE2000({60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}), 1.2644, 1e-3);
}

TEST(TeamColours, PlayerStandsOutInEveryVisionAndBotsDifferInNormalVision) {
    std::ifstream in(kShippedContent + "/factions.json");
    ASSERT_TRUE(in) << "factions.json";
    nlohmann::json j = nlohmann::json::parse(in);
    Rgb player{};
    std::vector<std::pair<int, Rgb>> bots;
    for (const auto& e : j.at("antColors")) {
        int faction = e.at("faction").get<int>();
        if (faction == 1) player = Hex(e.at("color").get<std::string>());
        else if (faction >= 2) bots.emplace_back(faction, Hex(e.at("color").get<std::string>()));
    }
    // Guards the loops below against passing on a short or empty list.
    ASSERT_GE(bots.size(), 10u);
    const struct { const char* name; const Mat* m; } visions[] = {
        {"normal", nullptr}, {"protan", &kProtan}, {"deutan", &kDeutan}, {"tritan", &kTritan}};
    for (const auto& v : visions)
        for (const auto& [faction, c] : bots)
            EXPECT_GE(Difference(player, c, v.m), 20.0) << "player vs faction " << faction << ", " << v.name;
    // Starting b after a takes each pair once, so ten bots give 45 comparisons.
    for (size_t a = 0; a < bots.size(); ++a)
        for (size_t b = a + 1; b < bots.size(); ++b)
            EXPECT_GE(Difference(bots[a].second, bots[b].second, nullptr), 10.0)
                << "factions " << bots[a].first << " and " << bots[b].first;
}
