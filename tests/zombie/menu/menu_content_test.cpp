/*
 * Checks the loader for the menu's content: the shipped file, a complete small document, and a
 * series of broken ones. The broken documents are each made from the good one by a single text
 * replacement, so an error can be traced to that one change. Besides the result, the tests look at
 * the target object, which must stay as it was when parsing fails.
 */
#include <gtest/gtest.h>

#include "zombie/menu/menu_content.h"

namespace {
// Three types are enough to show list lengths and positions in the messages. The case table
// searches this text literally, so a change in its spacing or numbers must be repeated there.
const char* kGood = R"({
  "zombieObj": ["a", "b", "c"],
  "zombieXS": [1, 1.25, 1.33],
  "skillStr": ["x", "y", "z"],
  "zombieUnlockLevel": [1, 2, 3],
  "texts": {"unlock": "Unlock at level "},
  "successSeconds": 2
})";

// Only the first match is replaced. A piece that is not found fails the test with its name and
// returns the text unchanged, so a case cannot go out of date unnoticed.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}
}  // namespace

TEST(MenuContent, TheShippedFileLoads) {
    MenuContent m;
    MenuContentResult r = LoadMenuContent(DefaultMenuContentPath(), m);
    ASSERT_TRUE(r.ok) << r.Summary();
    EXPECT_EQ(m.typeCount(), 5);
    EXPECT_EQ(m.successText, "Upgrade Success！");
    EXPECT_EQ(m.unlockText, "Unlock at the third level ");
}

TEST(MenuContent, AGoodDocumentFillsEveryField) {
    MenuContent m;
    MenuContentResult r = ParseMenuContent(kGood, "menu.json", m);
    ASSERT_TRUE(r.ok) << r.Summary();
    EXPECT_EQ(m.zombieObj, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FLOAT_EQ(m.zombieXS[2], 1.33f);
    EXPECT_EQ(m.zombieUnlockLevel, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.unlockText, "Unlock at level ");
    EXPECT_EQ(m.playLabel, "Play");  // texts left out keep their defaults
    EXPECT_FLOAT_EQ(m.successSeconds, 2.f);
}

TEST(MenuContent, ABrokenDocumentNamesTheFileAndTheFieldAndChangesNothing) {
    struct Case {
        const char* from;
        const char* to;
        const char* expected;
    };
    // A case holds the piece to replace, its replacement and the start of the message. The unlock
    // levels must count up without a gap, so in [1, 3, 3] the entry at index 1 is reported as
    // having to be 2.
    const Case cases[] = {
        {R"("zombieXS": [1, 1.25, 1.33],)", "", "menu.json: zombieXS: missing"},
        {"1.25", "-1", "menu.json: zombieXS[1]: must be above 0"},
        {"1.25", "\"cheap\"", "menu.json: zombieXS[1]: must be a number"},
        {R"(["x", "y", "z"])", R"(["x", "y"])", "menu.json: skillStr: has 2 entries but zombieObj has 3"},
        {"[1, 2, 3]", "[1, 3, 3]", "menu.json: zombieUnlockLevel[1]: must be 2"},
        {"[1, 2, 3]", "[1, 2.5, 3]", "menu.json: zombieUnlockLevel[1]: must be a whole number"},
        {R"(["a", "b", "c"])", "[]", "menu.json: zombieObj: must hold 1 to"},
        {R"(["a", "b", "c"])", R"(["a", "", "c"])", "menu.json: zombieObj[1]: must not be empty"},
        {R"("unlock": "Unlock at level ")", R"("unlock": 3)", "menu.json: texts.unlock: must be a string"},
        {R"("unlock")", R"("unlok")", "menu.json: texts.unlok: unknown field"},
        {R"("successSeconds": 2)", R"("successSecs": 2)", "menu.json: successSecs: unknown field"},
        {R"("successSeconds": 2)", R"("successSeconds": 2, "zombieXS": [1])", "menu.json: zombieXS: key given more"},
        {R"("successSeconds": 2)", R"("successSeconds": 2,)", "menu.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        MenuContent m;
        // A value that differs from any default, so that both an overwrite and a reset by a failed
        // parse would show.
        m.okLabel = "untouched";
        MenuContentResult r = ParseMenuContent(Replace(kGood, c.from, c.to), "menu.json", m);
        EXPECT_FALSE(r.ok);
        // The summary is searched and not compared whole, which lets an expected text stop early,
        // as "must hold 1 to" does.
        EXPECT_NE(r.Summary().find(c.expected), std::string::npos) << r.Summary();
        EXPECT_TRUE(m.zombieObj.empty());
        EXPECT_EQ(m.okLabel, "untouched");
    }
}

TEST(MenuContent, AMissingFileIsNamed) {
    MenuContent m;
    MenuContentResult r = LoadMenuContent("/nonexistent/menu.json", m);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.Summary().find("/nonexistent/menu.json"), std::string::npos) << r.Summary();
}
