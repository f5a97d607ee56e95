/*
 * Checks the two stages that turn untrusted text into settings. JsonInput::Parse enforces size,
 * depth and syntax and returns a result with an error text instead of throwing; JsonReader then
 * copies single fields into variables that already hold their defaults. The tests pin the exact
 * messages, because they must name the document and field without quoting a refused value.
 */
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace {
// Opens and closes the given number of arrays, so Nested(2) is "[[]]" and the text is twice as
// long as it is deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
}  // namespace

TEST(JsonInput, RefusesWhatIsTooDeepTooBigOrNotJsonWithoutThrowing) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        const char* error;
    };
    // Rows with 64 and 65 levels sit on both sides of the default depth limit. The bracket rows
    // show that only brackets outside strings count, and that an escaped quote does not end a
    // string.
    const Case cases[] = {
        {"depth 64", Nested(64), true, ""},
        {"depth 65", Nested(65), false, "nested deeper than 64"},
        {"depth 100000", Nested(100000), false, "nested deeper than 64"},
        {"brackets inside strings do not count", "[\"" + std::string(200, '[') + "\"]", true, ""},
        {"escaped quote keeps the string open", R"(["\"[[[[", 1])", true, ""},
        {"too big", "[" + std::string(2000, ' ') + "]", false, "more than the 1024 allowed"},
        {"garbage", "\x01\x02{]", false, "not valid JSON"},
        {"truncated", R"({"a": [1, 2)", false, "not valid JSON"},
        {"empty", "", false, "not valid JSON"},
        {"invalid UTF-8 in a string", "[\"\xff\xfe\"]", false, "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonInput::Result r;
        // The limit is 1024 bytes, but 1024000 for texts above 100000 bytes. Otherwise the 200000
        // bytes of the deepest case would be refused for their size before their depth mattered.
        EXPECT_NO_THROW(r = JsonInput::Parse(c.text, "doc.json", 1024 * (c.text.size() > 100000 ? 1000 : 1)));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find("doc.json"), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}

TEST(JsonInput, DepthCountSkipsBracketsInStrings) {
    // Three levels: the outer object, the array in "a" and the object inside that array. The
    // brackets in both strings are skipped.
    EXPECT_EQ(JsonInput::NestingDepth(R"({"a": ["[[[[{{{", {"b": "]]]\"[["}]})"), 3);
    EXPECT_EQ(JsonInput::NestingDepth(Nested(64)), 64);
    EXPECT_EQ(JsonInput::NestingDepth(std::string(1000, '[')), 65);  // stops counting past the limit
}

TEST(JsonInput, LimitsSetTheDepthAndCanRefuseARepeatedKeyByItsPath) {
    const std::string repeated = R"({"a": [{"b": 1}, {"c": 2, "c": 3}]})";
    auto lenient = JsonInput::Parse(repeated, "doc.json");
    ASSERT_TRUE(lenient.ok) << lenient.error;
    // Without uniqueKeys a repeated key is accepted and its last value wins.
    EXPECT_EQ(lenient.value["a"][1]["c"], 3);

    auto strict = JsonInput::Parse(repeated, "doc.json", JsonInput::Limits{.uniqueKeys = true});
    EXPECT_FALSE(strict.ok);
    EXPECT_EQ(strict.problem, JsonInput::Problem::RepeatedKey);
    // The path counts array elements from zero, so a[1] is the second object in the list.
    EXPECT_EQ(strict.detail, "a[1].c");
    EXPECT_EQ(strict.error, "doc.json: a[1].c: key given more than once");
    EXPECT_TRUE(JsonInput::Parse(R"({"a": {"k": 1}, "b": {"k": 2}})", "doc.json", JsonInput::Limits{.uniqueKeys = true}).ok)
        << "the same key in two objects is no repeat";

    const JsonInput::Limits shallow{.maxDepth = 16};
    EXPECT_TRUE(JsonInput::Parse(Nested(16), "doc.json", shallow).ok);
    auto deep = JsonInput::Parse(Nested(17), "doc.json", shallow);
    EXPECT_EQ(deep.problem, JsonInput::Problem::TooDeep);
    EXPECT_EQ(deep.error, "doc.json: nested deeper than 16 levels");

    auto broken = JsonInput::Parse("{", "doc.json");
    EXPECT_EQ(broken.problem, JsonInput::Problem::Malformed);
    // The detail begins with the parser's own wording; only its start is compared.
    EXPECT_EQ(broken.detail.rfind("parse error at line 1", 0), 0u) << broken.detail;
}

TEST(JsonReader, FieldsAreTypeCheckedAndBadOnesNamedWhileTargetsKeepTheirValues) {
    auto doc = JsonInput::Parse(R"({"n": 5, "big": 4294967296, "s": "text", "b": true, "f": 1.5,
                                    "wrong": "5", "list": ["a", "b"], "mixed": ["a", 1], "obj": {"x": 1},
                                    "secret": 12345678})",
                                "cfg.json");
    ASSERT_TRUE(doc.ok);
    const auto& d = doc.value;
    LogCapture log;
    JsonReader f = JsonReader::Logging("cfg.json", "[Test] ");
    // The value -1 occurs nowhere in the document, so a target that still holds it was not
    // written.
    int n = -1, big = -1, wrong = -1, absent = -1;
    // The last argument says whether the field is required.
    EXPECT_TRUE(f.Int(d, "", "n", n, false));
    EXPECT_EQ(n, 5);
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. A plain narrowing would
    // turn it into 0, so the reader has to refuse it.
    EXPECT_FALSE(f.Int(d, "", "big", big, false));
    EXPECT_EQ(big, -1);
    EXPECT_FALSE(f.Int(d, "", "wrong", wrong, false));
    EXPECT_EQ(wrong, -1);
    EXPECT_TRUE(f.Int(d, "", "absent", absent, false)) << "an absent optional field is no error";
    EXPECT_EQ(absent, -1);
    EXPECT_FALSE(f.Int(d, "", "absent", absent, true)) << "an absent required one is";
    int ranged = 0;
    // This overload takes a lowest and highest value; 5 lies outside 0 to 4.
    EXPECT_FALSE(f.Int(d, "", "n", ranged, 0, 4, false));
    EXPECT_EQ(ranged, 0);
    std::string s = "keep";
    EXPECT_FALSE(f.String(d, "", "n", s, false));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(f.String(d, "", "s", s, false));
    EXPECT_EQ(s, "text");
    EXPECT_FALSE(f.String(d, "", "s", s, false, 3)) << "longer than allowed";
    bool b = false;
    EXPECT_TRUE(f.Bool(d, "", "b", b, false));
    EXPECT_FALSE(f.Bool(d, "", "n", b, false));
    double x = 0;
    EXPECT_TRUE(f.Number(d, "", "f", x, 0, 2, false));
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_FALSE(f.Number(d, "", "f", x, 2, 3, false));
    std::vector<std::string> list, mixed = {"old"};
    EXPECT_TRUE(f.StringList(d, "", "list", list, false));
    EXPECT_EQ(list.size(), 2u);
    // A list is taken whole or not at all: the valid "a" before the bad element does not replace
    // the old content.
    EXPECT_FALSE(f.StringList(d, "", "mixed", mixed, false));
    EXPECT_EQ(mixed, std::vector<std::string>{"old"});
    // Returns a pointer to the inner object, or null when the field is something else.
    EXPECT_NE(f.Nested(d, "", "obj", false), nullptr);
    EXPECT_EQ(f.Nested(d, "", "s", false), nullptr);
    std::string secret;
    // The field holds a number, so reading it as a string fails. The log check below makes sure
    // the number itself is not printed.
    EXPECT_FALSE(f.String(d, "", "secret", secret, false));

    // One error for each call above that was refused, including the required absent field and the
    // Nested() call on a string. Absent optional fields add none.
    EXPECT_EQ(f.errors(), 11);
    EXPECT_EQ(log.Count("[Test] cfg.json: field \"big\" integer out of range; using the default"), 1);
    EXPECT_EQ(log.Count("field \"mixed[1]\" expected a string, got an integer"), 1);
    EXPECT_EQ(log.Count("field \"n\" must be between 0 and 4, got 5"), 1);
    EXPECT_EQ(log.Count("12345678"), 0) << "no message quotes a value it refused";

    // A document that is not an object reads as absent fields.
    auto arr = JsonInput::Parse("[1]", "arr.json");
    JsonReader fa = JsonReader::Logging("arr.json", "[Test] ");
    // The variable n still holds the 5 read from the first document, so an untouched target shows
    // as 5 here.
    EXPECT_TRUE(fa.Int(arr.value, "", "n", n, false));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(fa.errors(), 0);
}

// The parser stops reading at a NUL byte, so junk after one would otherwise pass as part of a whole document.
TEST(JsonInput, ANulByteAnywhereMakesTheDocumentMalformed) {
    struct Case {
        const char* name;
        std::string text;
        int line;
    };
    // The NUL is added as a separate character because a string built from a plain literal would
    // end at it.
    const Case cases[] = {
        {"junk after a whole object", std::string("{\"level\":3}") + '\0' + "junk", 1},
        {"a lone NUL at the end", std::string("{\"level\":3}") + '\0', 1},
        {"NUL inside a string", std::string("[\"a") + '\0' + "b\"]", 1},
        {"NUL on the third line", std::string("{\n\"a\": 1,\n") + '\0' + "\"b\": 2}", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = JsonInput::Parse(c.text, "doc.json");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.problem, JsonInput::Problem::Malformed);
        // The line is where the NUL stands: two line breaks come before it in the last case, which
        // gives 3.
        EXPECT_EQ(r.line, c.line);
        EXPECT_NE(r.error.find("doc.json"), std::string::npos) << r.error;
    }
    // In this raw string the escape is six ordinary characters, so the text holds no NUL byte and
    // is accepted.
    EXPECT_TRUE(JsonInput::Parse(R"(["escaped \u0000 is fine"])", "doc.json").ok);
}

TEST(JsonInput, MalformedTextReportsTheLineAndTheKeyItStoppedIn) {
    auto r = JsonInput::Parse("{\n  \"a\": 1,\n  \"secret\": \"abc\n}", "doc.json");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, 3);
    EXPECT_EQ(r.key, "secret");
    auto top = JsonInput::Parse("nope", "doc.json");
    EXPECT_EQ(top.line, 1);
    // The text fails before any key was read, so the key is empty.
    EXPECT_EQ(top.key, "");
}
