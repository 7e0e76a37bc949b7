// BuildTokenSequence: tokens with their rows and columns, comments and
// whole-line comment lines left out, one class per token text (or shape),
// a class of its own after every file and on ignored rows, and one sequence
// for any number of threads.
#include "engine/TokenSequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Listing.h"

namespace twinscope {
namespace {

struct Files {
    StringList listing;
    int textColumn = 0;
    std::vector<TokenFile> files;
    std::shared_ptr<const CommentRules> rules;
};

// Each file's lines one after the other in one listing, C read by the C
// lexer with "#" in column 1 as a whole-line comment.
Files Listing(const std::vector<std::vector<std::string>>& files) {
    Files f;
    StringList wholeLine;
    wholeLine.Append("#", 1);
    f.rules = CommentRules::Make(nullptr, nullptr, &wholeLine);
    for (const auto& lines : files) {
        const int first = f.listing.Count();
        for (const std::string& line : lines)
            f.listing.Append(line);
        f.files.push_back(
            {first, f.listing.Count(), ShapeSyntax::Of(ShapeLanguage::C), f.rules.get()});
    }
    f.textColumn = PrepareListing(f.listing);
    return f;
}

TokenSequence Build(const Files& f, bool shape = false, int jobs = 1,
                    const std::vector<bool>* ignored = nullptr) {
    TokenSequenceInput in;
    in.listing = &f.listing;
    in.textColumn = f.textColumn;
    in.files = f.files;
    in.shape = shape;
    in.jobs = jobs;
    in.ignoredRows = ignored;
    return BuildTokenSequence(in);
}

// The texts of the tokens, "|" for a class of its own.
std::vector<std::string> Texts(const TokenSequence& s) {
    std::vector<std::string> texts;
    for (const int c : s.classes) {
        texts.push_back(static_cast<std::size_t>(c) < s.classTexts.size()
                            ? std::string(s.classTexts[static_cast<std::size_t>(c)])
                            : "|");
    }
    return texts;
}

TEST(TokenSequence, LeavesCommentsOutAndPlacesEachToken) {
    const Files f = Listing({{"x = a /* b */ + 1; // c", "#define Q 2", "  y(\"//\");"}});
    const TokenSequence s = Build(f);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"x", "=", "a", "+", "1", ";", "y", "(", "\"//\"",
                                                  ")", ";", "|"}));
    // Rows and byte offsets in the row's text: "+" at 14, the string on row 2.
    EXPECT_EQ(s.rows[3], 0);
    EXPECT_EQ(s.columns[3].begin, 14u);
    EXPECT_EQ(s.columns[3].end, 15u);
    EXPECT_EQ(s.rows[8], 2);
    EXPECT_EQ(s.columns[8].begin, 4u);
    EXPECT_EQ(s.columns[8].end, 8u);
    EXPECT_EQ(s.rows.back(), -1);
    // Equal texts share a class.
    EXPECT_EQ(s.classes[5], s.classes[10]);
}

TEST(TokenSequence, ShapesMarkNamesNumbersAndLiterals) {
    const Files f = Listing({{"total = count + 1;", "sum = n + 22;"}});
    const TokenSequence s = Build(f, true);
    // "x = y + 1 ;" twice over: one class per position.
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(s.classes[k], s.classes[k + 6]) << k;
    EXPECT_EQ(s.classTexts[static_cast<std::size_t>(s.classes[0])],
              std::string_view(&kIdentifierMark, 1));
}

TEST(TokenSequence, FileEndsAndIgnoredRowsHaveClassesOfTheirOwn) {
    const Files f = Listing({{"a b"}, {"a b", "c"}, {"a b"}});
    const std::vector<bool> ignored = {false, false, true, false};
    const TokenSequence s = Build(f, false, 1, &ignored);
    EXPECT_EQ(Texts(s),
              (std::vector<std::string>{"a", "b", "|", "a", "b", "|", "|", "a", "b", "|"}));
    std::set<int> own;
    for (std::size_t k = 0; k < s.classes.size(); ++k) {
        if (static_cast<std::size_t>(s.classes[k]) >= s.classTexts.size()) {
            EXPECT_TRUE(own.insert(s.classes[k]).second) << k;
        }
    }
    EXPECT_EQ(own.size(), 4u);
}

TEST(TokenSequence, IsTheSameForAnyNumberOfThreads) {
    std::vector<std::vector<std::string>> files;
    for (int k = 0; k < 40; ++k) {
        std::vector<std::string> lines;
        for (int i = 0; i < 30; ++i)
            lines.push_back("v" + std::to_string((k * 7 + i) % 23) + " += f(" +
                            std::to_string(i % 5) + ");  /* x */");
        lines.push_back("/* open");
        lines.push_back("still */ end" + std::to_string(k) + ";");
        files.push_back(lines);
    }
    const Files f = Listing(files);
    const TokenSequence one = Build(f, false, 1);
    for (const int jobs : {2, 5, 16}) {
        const TokenSequence many = Build(f, false, jobs);
        EXPECT_EQ(many.classes, one.classes) << jobs;
        EXPECT_EQ(many.rows, one.rows) << jobs;
        EXPECT_EQ(many.classTexts, one.classTexts) << jobs;
    }
}

}  // namespace
}  // namespace twinscope
