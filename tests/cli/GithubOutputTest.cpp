/*
 * Checks the workflow commands that GithubOutput writes for a report built by hand, without
 * running the tool. Each test fills a fixture with file names and classes, whose copies point into
 * the file list by index, and compares the whole output, so an extra or missing warning fails too.
 * The cases cover which copy carries the annotation, how a baseline narrows the list, what is
 * escaped, and copies that have no file.
 */
#include <gtest/gtest.h>

#include "tests/cli/CloneReportFixture.h"

namespace twinscope::cli {
namespace {

using clitest::Class;
using clitest::Copy;

// The copies of the first class span 7, 6 and 6 lines (3-9, 40-45, 7-12), hence "6-7 lines" with
// the compared length of 6 beside it; copies of equal span give one number. Paths inside the
// project are written relative to it, while the one elsewhere stays absolute.
TEST(GithubOutput, OneWarningPerClassNamingTheOtherCopies) {
    clitest::ReportFixture f;
    f.files = {"./src/a.c", "/work/project/b.c", "/elsewhere/c.c"};
    f.classes.push_back(Class(6, 1, {Copy(0, 3, 9), Copy(1, 40, 45), Copy(2, 7, 12)}));
    f.classes.push_back(Class(5, 2, {Copy(1, 10, 14), Copy(1, 30, 34)}));
    EXPECT_EQ(clitest::Written(GithubOutput, f),
              "::warning file=src/a.c,line=3,endLine=9,title=Duplicated block::6-7 lines (6 "
              "compared) also at b.c:40, /elsewhere/c.c:7\n"
              "::warning file=b.c,line=10,endLine=14,title=Duplicated block::5 lines also at "
              "b.c:30\n");
}

TEST(GithubOutput, WithABaselineOnlyNewClasses) {
    clitest::ReportFixture f;
    f.files = {"a.c"};
    f.classes.push_back(Class(6, 1, {Copy(0, 3, 8), Copy(0, 40, 45)}, /*known=*/true));
    f.classes.push_back(Class(5, 2, {Copy(0, 10, 14), Copy(0, 30, 34)}));
    const std::string newOnly =
        "::warning file=a.c,line=10,endLine=14,title=Duplicated block::5 lines also at a.c:30\n";
    // The flag alone changes between the two checks; the classes stay the same.
    f.baselineUsed = true;
    EXPECT_EQ(clitest::Written(GithubOutput, f), newOnly);
    // Without a baseline, known means nothing.
    f.baselineUsed = false;
    EXPECT_EQ(
        clitest::Written(GithubOutput, f),
        "::warning file=a.c,line=3,endLine=8,title=Duplicated block::6 lines also at a.c:40\n" +
            newOnly);
}

// A known class is not skipped when it has gained copies: each copy marked new gets its own
// warning, which names all the others, new or not. Of the four copies two are new, so two warnings
// come out, and b.c:40 is only mentioned.
TEST(GithubOutput, WithABaselineEachNewCopyOfAKnownClass) {
    clitest::ReportFixture f;
    f.files = {"a.c", "b.c"};
    ClonePlace added = Copy(1, 7, 12);
    added.newCopy = true;
    // File index -1 stands for a copy with no place. Its warning has no file or line properties,
    // only the title.
    ClonePlace unplaced = Copy(-1, 0, 0);
    unplaced.newCopy = true;
    f.classes.push_back(Class(6, 1, {Copy(0, 3, 8), added, Copy(1, 40, 45), unplaced}, true));
    f.baselineUsed = true;
    EXPECT_EQ(clitest::Written(GithubOutput, f),
              "::warning file=b.c,line=7,endLine=12,title=Duplicated block::6 lines also at "
              "a.c:3, b.c:40, an unknown place\n"
              "::warning title=Duplicated block::6 lines also at a.c:3, b.c:7, b.c:40\n");
    // Without a baseline, one warning on the first copy.
    f.baselineUsed = false;
    EXPECT_EQ(clitest::Written(GithubOutput, f),
              "::warning file=a.c,line=3,endLine=8,title=Duplicated block::6 lines also at "
              "b.c:7, b.c:40, an unknown place\n");
}

// Commas and colons are escaped only in the file property, where they would separate fields; in
// the message they stay. Percent signs and line breaks are escaped in both. A name that already
// looks escaped is escaped again, so 50%25.c becomes 50%2525.c and decodes to the true name.
TEST(GithubOutput, EscapesWhatWorkflowCommandsReadAsSyntax) {
    struct Case {
        std::string first;   // the first copy's file: a property value
        std::string second;  // the other copy's file: in the message
        std::string line;
    } cases[] = {
        {"a,b.c", "c,d.c",
         "::warning file=a%2Cb.c,line=1,endLine=2,title=Duplicated block::2 lines also at "
         "c,d.c:5\n"},
        {"x:y.c", "p:q.c",
         "::warning file=x%3Ay.c,line=1,endLine=2,title=Duplicated block::2 lines also at "
         "p:q.c:5\n"},
        {"100%.c", "50%25.c",
         "::warning file=100%25.c,line=1,endLine=2,title=Duplicated block::2 lines also at "
         "50%2525.c:5\n"},
        // A line break in a name must not end the command and start another.
        {"a\nb.c", "c\r\n::error::x.c",
         "::warning file=a%0Ab.c,line=1,endLine=2,title=Duplicated block::2 lines also at "
         "c%0D%0A::error::x.c:5\n"},
    };
    for (const auto& c : cases) {
        clitest::ReportFixture f;
        f.files = {c.first, c.second};
        f.classes.push_back(Class(2, 1, {Copy(0, 1, 2), Copy(1, 5, 6)}));
        EXPECT_EQ(clitest::Written(GithubOutput, f), c.line) << c.first;
    }
}

TEST(GithubOutput, CopiesWithoutAFile) {
    // The annotation goes to the first copy that has a place.
    clitest::ReportFixture f;
    // With one file in the list, index 7 is out of range and is reported as an unknown place, just
    // like -1.
    f.files = {"a.c"};
    f.classes.push_back(Class(3, 1, {Copy(-1, 0, 0), Copy(0, 8, 10), Copy(7, 1, 3)}));
    // No copy of this class has a place, so the warning is still written, but without a file.
    f.classes.push_back(Class(2, 2, {Copy(-1, 0, 0), Copy(-1, 0, 0)}));
    EXPECT_EQ(clitest::Written(GithubOutput, f),
              "::warning file=a.c,line=8,endLine=10,title=Duplicated block::3 lines also at an "
              "unknown place, an unknown place\n"
              "::warning title=Duplicated block::2 lines also at an unknown place\n");
}

}  // namespace
}  // namespace twinscope::cli
