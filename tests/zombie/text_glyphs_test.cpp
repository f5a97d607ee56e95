// Every text the zombie game shows draws from the UI's font atlas, full-width marks included: with the
// fallback face installed they are its own glyphs, without it their plain twins (never the missing box).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/render/font_files.h"
#include "platform/render/ui_painter.h"
#include "zombie/level/game_manage.h"
#include "zombie/menu/menu_content.h"

namespace {
// Gathers the distinct characters of the menu's and the game's texts and looks each one up in a
// freshly built font atlas. The UTF-8 strings are decoded to code points, and the set of them is
// checked for both weights at three sizes. This is done once with the fallback face removed and
// once with it, if the machine has one. The full-width exclamation mark is then compared with the
// plain one by advance width.
std::set<char32_t> CodePoints(const std::vector<std::string>& texts) {
    std::set<char32_t> out;
    for (const std::string& t : texts) {
        for (size_t i = 0; i < t.size();) {
            const auto b = static_cast<unsigned char>(t[i]);
            // The lead byte gives the sequence length, and the mask below keeps its payload bits.
            // For EF BC 81, n is 3 and EF & 0F is F; adding 3C gives 3FC, and adding 01 gives
            // FF01.
            const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            // The bound on i + k keeps a sequence cut off at the end of the string from reading
            // past it.
            for (size_t k = 1; k < n && i + k < t.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
            out.insert(c);
            i += n;
        }
    }
    return out;
}

std::vector<std::string> ShownTexts() {
    MenuContent menu;
    MenuContentResult r = LoadMenuContent(DefaultMenuContentPath(), menu);
    // EXPECT, since ASSERT can't be used in a function that returns a value; a failed load is
    // recorded and the list still built.
    EXPECT_TRUE(r.ok) << r.Summary();
    std::vector<std::string> texts = {menu.unlockText, menu.successText, menu.noMoneyText, menu.okLabel,
                                      menu.playLabel,  menu.lifeLabel,   menu.atkLabel,    menu.speedLabel};
    texts.insert(texts.end(), menu.skillStr.begin(), menu.skillStr.end());
    gameManage gm;
    gm.countCheck();
    texts.insert(texts.end(), gm.sceneName.begin(), gm.sceneName.end());
    texts.insert(texts.end(), gm.enemyName.begin(), gm.enemyName.end());
    return texts;
}
}  // namespace

TEST(ZombieTexts, EveryShownCharacterIsInTheAtlasWithTheFullWidthMarkFromTheFallbackFace) {
    const std::set<char32_t> used = CodePoints(ShownTexts());
    ASSERT_TRUE(used.count(U'\uFF01')) << "the confirmation text lost its full-width mark";
    const FontFiles files = FontFiles::Find();
    ASSERT_TRUE(files) << files.error;
    for (bool withFallback : {false, true}) {
        SCOPED_TRACE(withFallback ? "fallback face installed" : "no fallback face");
        if (withFallback && files.fallback.empty()) {
            std::printf("no fallback face with U+FF01 installed (Debian: fonts-droid-fallback): its half skipped\n");
            continue;
        }
        FontFiles use = files;
        // Only the copy is changed, so the next pass still has the fallback path.
        if (!withFallback) use.fallback.clear();
        // A new atlas for each pass, so glyphs loaded with the fallback face can't satisfy the
        // pass without it.
        ImFontAtlas atlas;
        FontSet fonts;
        std::string error;
        ASSERT_TRUE(fonts.Load(atlas, use, &error)) << error;
        for (bool bold : {false, true})
            for (float px : {20.f, 40.f, 72.f}) {
                ImFont* font = fonts.Pick(px, bold);
                // The plain lookup would hand back the substitute glyph for a missing character;
                // this one returns null, so the gap shows.
                for (char32_t c : used)
                    EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                        << "U+" << std::hex << static_cast<unsigned>(c) << " missing at " << px << " px";
                const ImFontGlyph* mark = font->FindGlyphNoFallback(0xFF01);
                const ImFontGlyph* plain = font->FindGlyphNoFallback('!');
                // Both pointers are read below, so a missing glyph has to end the test here.
                ASSERT_TRUE(mark && plain);
                if (withFallback) {
                    // The full-width form takes a full em; the plain mark about a third of one.
                    EXPECT_NE(mark, plain);
                    // At 40 px that is about 40 against 13, well over the limit of 20.
                    EXPECT_GT(mark->AdvanceX, plain->AdvanceX * 1.5f) << px << " px";
                } else {
                    EXPECT_EQ(mark->AdvanceX, plain->AdvanceX);
                }
            }
    }
}
