#include "Output.h"

#include <gtest/gtest.h>

namespace twinscope::cli {
namespace {

TEST(JsonString, EscapesAndKeepsValidUtf8) {
    struct Case {
        std::string bytes;
        std::string json;
    } cases[] = {
        {"src/a.c", R"("src/a.c")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"t\tn\nr\r\x01\x7f", R"("t\tn\nr\r\u0001\u007f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Not UTF-8: a Latin-1 byte, a cut sequence, an overlong form, a
        // surrogate; each byte becomes the character of its value.
        {"\xE9", "\"\xC3\xA9\""},
        {"\xE2\x82", "\"\xC3\xA2\xC2\x82\""},
        {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
        {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.bytes), c.json) << c.bytes;
    }
}

}  // namespace
}  // namespace twinscope::cli
