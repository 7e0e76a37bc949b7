/*
 * Checks how the text of an open document is kept in step with its editor: a list of content
 * changes is applied to a string, and the unit that positions count in is chosen from the client's
 * capabilities. Two tables drive ApplyContentChanges, one with edits that must give an exact text,
 * one with edits that must throw and leave the text alone. The last test feeds
 * ChoosePositionEncoding offers that are good, unknown or malformed.
 */
#include "cli/LspDocuments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace twinscope::cli {
namespace {

using nlohmann::json;

// Lines and characters count from 0 and the end is exclusive, so equal ends insert. The numbers
// are signed and wide so that a case can send a negative line.
json Edit(long long l0, long long c0, long long l1, long long c1, const std::string& text) {
    return {{"range",
             {{"start", {{"line", l0}, {"character", c0}}},
              {"end", {{"line", l1}, {"character", c1}}}}},
            {"text", text}};
}

TEST(LspDocuments, AppliesRangeEditsInTheAgreedUnits) {
    constexpr auto u8 = PositionEncoding::Utf8;
    constexpr auto u16 = PositionEncoding::Utf16;
    constexpr auto u32 = PositionEncoding::Utf32;
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600: 4 bytes, 2 UTF-16 units
    // Where a character is b in a, smile, b depends on the unit: 3 in UTF-16, 5 in bytes, 2 in
    // code points. Literals are split after a hex escape because a following b or c would be read
    // as one more hex digit.
    struct Case {
        const char* what;
        std::string text;
        json changes;
        PositionEncoding encoding;
        std::string expected;
        bool noted = false;  // the range was clamped, and a note says so
    } cases[] = {
        {"an insertion", "abc\ndef", {Edit(0, 3, 0, 3, "X")}, u16, "abcX\ndef"},
        {"a deletion across lines", "abc\ndef\nghi", {Edit(0, 1, 2, 1, "")}, u16, "ahi"},
        {"a replacement of lines", "a\nb\nc\n", {Edit(1, 0, 2, 0, "x\ny\n")}, u16, "a\nx\ny\nc\n"},
        {"after a two-byte character",
         "a\xC3\xB1"
         "b\n",
         {Edit(0, 2, 0, 3, "c")},
         u16,
         "a\xC3\xB1"
         "c\n"},
        {"the same in bytes",
         "a\xC3\xB1"
         "b\n",
         {Edit(0, 3, 0, 4, "c")},
         u8,
         "a\xC3\xB1"
         "c\n"},
        {"after a surrogate pair",
         "a" + smile + "b",
         {Edit(0, 3, 0, 4, "c")},
         u16,
         "a" + smile + "c"},
        {"the pair in bytes", "a" + smile + "b", {Edit(0, 5, 0, 6, "c")}, u8, "a" + smile + "c"},
        {"the pair in code points",
         "a" + smile + "b",
         {Edit(0, 2, 0, 3, "c")},
         u32,
         "a" + smile + "c"},
        {"the pair replaced", "a" + smile + "b", {Edit(0, 1, 0, 3, "-")}, u16, "a-b"},
        {"inside the pair: its start",
         "a" + smile + "b",
         {Edit(0, 2, 0, 2, "X")},
         u16,
         "aX" + smile + "b"},
        {"a stray byte counts as one unit",
         "a\xFF"
         "b",
         {Edit(0, 2, 0, 3, "c")},
         u16,
         "a\xFF"
         "c"},
        {"lines that end in CR LF and CR", "ab\r\ncd\ref", {Edit(1, 1, 2, 1, "")}, u16, "ab\r\ncf"},
        {"a character past the line's end", "ab\ncd", {Edit(0, 99, 0, 99, "!")}, u16, "ab!\ncd"},
        {"a line past the end", "ab\ncd", {Edit(7, 0, 9, 0, "!")}, u16, "ab\ncd!", true},
        {"the whole text, then a range",
         "old",
         {json{{"text", "new\ntext"}}, Edit(1, 0, 1, 4, "line")},
         u16,
         "new\nline"},
        {"no changes at all", "same", json::array(), u16, "same"},
    };
    for (const auto& c : cases) {
        // The edits work in place, so each case starts from its own copy.
        std::string text = c.text;
        std::string notes;
        ApplyContentChanges(text, c.changes, c.encoding, notes);
        EXPECT_EQ(text, c.expected) << c.what;
        // Only the line past the end is noted; the character 99 is cut back to the line's end
        // without a word.
        EXPECT_EQ(notes.empty(), !c.noted) << c.what << ": " << notes;
    }
}

TEST(LspDocuments, RefusesBadChangesAndKeepsTheText) {
    // Spoils one field of a well-formed edit, so that nothing else can be the cause of the
    // refusal.
    json wrongType = Edit(0, 0, 0, 1, "x");
    wrongType["range"]["start"]["character"] = "1";
    json noEnd = Edit(0, 0, 0, 1, "x");
    noEnd["range"].erase("end");
    const struct Case {
        const char* what;
        json changes;
    } cases[] = {
        {"a start after the end", {Edit(1, 0, 0, 2, "x")}},
        {"a start after the end on one line", {Edit(0, 3, 0, 1, "x")}},
        {"a negative line", {Edit(-1, 0, 0, 0, "x")}},
        {"a character that is no number", {wrongType}},
        {"a range without its end", {noEnd}},
        {"no text", {json{{"range", Edit(0, 0, 0, 0, "")["range"]}}}},
        {"a text that is no string", {json{{"text", 5}}}},
        {"changes that are no list", json{{"text", "x"}}},
        {"a change that is no object", {json(3)}},
        // All or nothing: the first change is not kept either.
        {"a good change, then a bad one", {Edit(0, 0, 0, 0, "x"), Edit(0, 2, 0, 1, "y")}},
    };
    for (const auto& c : cases) {
        std::string text = "abc\ndef";
        std::string notes;
        // std::exception covers both the errors of the JSON library, such as a missing key, and
        // those thrown for a bad range.
        EXPECT_THROW(ApplyContentChanges(text, c.changes, PositionEncoding::Utf16, notes),
                     std::exception)
            << c.what;
        // In the last case the first edit alone would give "xabc\ndef"; that must not be seen once
        // the second has thrown.
        EXPECT_EQ(text, "abc\ndef") << c.what;
    }
}

// The client's order decides: utf-32 is taken after an unknown latin-1. A bare string in place of
// the list, or capabilities that are no object, fall back to UTF-16 and do not throw.
TEST(LspDocuments, TakesTheClientsFirstKnownEncodingElseUtf16) {
    auto offered = [](json list) { return json{{"general", {{"positionEncodings", list}}}}; };
    EXPECT_EQ(ChoosePositionEncoding(offered({"utf-8", "utf-16"})), PositionEncoding::Utf8);
    EXPECT_EQ(ChoosePositionEncoding(offered({"latin-1", "utf-32"})), PositionEncoding::Utf32);
    EXPECT_EQ(ChoosePositionEncoding(offered({"latin-1"})), PositionEncoding::Utf16);
    EXPECT_EQ(ChoosePositionEncoding(offered("utf-8")), PositionEncoding::Utf16);
    EXPECT_EQ(ChoosePositionEncoding(json::object()), PositionEncoding::Utf16);
    EXPECT_EQ(ChoosePositionEncoding(json(7)), PositionEncoding::Utf16);
    EXPECT_STREQ(PositionEncodingName(PositionEncoding::Utf8), "utf-8");
}

}  // namespace
}  // namespace twinscope::cli
