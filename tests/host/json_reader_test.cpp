/*
 * Tests read_json, the reader that wraps the library parser. One test feeds texts that fail at or
 * just before the word in kSecret. It requires the exact error text, a line and column with a
 * reason, and that the word never appears in it. The other test checks that every key repeated
 * within one object is recorded with its path from the root, array positions written as decimal
 * strings. The parsed value must still equal what Json::parse gives for the same text.
 */
#include "common/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

// Every text below carries this word where the reader fails or just before;
// the library's own messages would quote it back ("last read: '...'").
constexpr std::string_view kSecret = "hunter2";

TEST(JsonReader, ErrorsGiveThePositionButNeverQuoteTheText) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Shared prefix of the library's syntax errors; each case adds line, column and reason.
    const std::string syntax = "[json.exception.parse_error.101] parse error at ";
    const Case cases[] = {
        {"unterminated string", R"({"password":"hunter2)", syntax + "line 1, column 21: syntax error while parsing value - invalid string: missing closing quote"},
        {"control character", "{\"password\":\"hunter2\x01\"}",
         syntax + "line 1, column 21: syntax error while parsing value - invalid string: control character U+0001 (SOH) must be escaped to \\u0001"},
        {"not UTF-8", "{\"password\":\"hunter2\xff\"}",
         syntax + "line 1, column 21: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
        {"lone surrogate", R"({"password":"hunter2\ud800"})",
         syntax + "line 1, column 27: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"bare word", R"({"password":hunter2})", syntax + "line 1, column 13: syntax error while parsing value - invalid literal"},
        {"trailing text", "{\"a\":1}\n hunter2", syntax + "line 2, column 2: syntax error while parsing value - invalid literal; expected end of input"},
        {"number overflow", "{\"hunter2\":\n 1e99999}", "[json.exception.out_of_range.406] number overflow at line 2, column 8"},
        {"empty text", "", syntax + "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good read carries both the parsed value and the list of repeated keys; a failed read
        // carries only the error text.
        auto read = read_json(c.text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.error);
        EXPECT_EQ(read.error().find(kSecret), std::string::npos);
    }
}

TEST(JsonReader, RecordsEveryRepeatedKeyWithItsPath) {
    struct Case {
        const char* text;
        std::vector<JsonPath> repeated;
    };
    // A key seen three times is recorded twice, once for each repeat after the first. Equal keys
    // in different objects, as "a" in the first case, are not repeats. In [{"k":1},{"k":1,"k":2}]
    // only the second object repeats, so its path starts at array index "1".
    const Case cases[] = {
        {R"({"a":1,"b":{"a":2},"c":[{"a":3}]})", {}},
        {R"({"a":1,"a":2})", {{"a"}}},
        {R"({"a":1,"a":2,"a":3})", {{"a"}, {"a"}}},
        {R"({"tx":{"amount":"1","status":"s","amount":"2"}})", {{"tx", "amount"}}},
        {R"([{"k":1},{"k":1,"k":2}])", {{"1", "k"}}},
        {R"({"x":[0,{"y":{"z":1,"z":2}}],"w":0,"w":{}})", {{"x", "1", "y", "z"}, {"w"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = read_json(c.text);
        ASSERT_TRUE(read.ok()) << read.error();
        // The list is compared in order, so it must follow reading order: in the last case the
        // path under x comes before w.
        EXPECT_EQ(read->repeated, c.repeated);
        // Apart from the repeats, the tree is the library's own.
        EXPECT_EQ(read->value, Json::parse(c.text));
    }
}

}  // namespace
}  // namespace korvel
