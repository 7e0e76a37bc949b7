// The default text output, byte for byte, plain and in colour: the colour
// codes must wrap exactly the parts they paint and leave the rest alone.
#include "cli/ClassesText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twinscope::cli {
namespace {

// Fills in the position only; the other fields keep what a new ClonePlace holds, and the tests
// change them afterwards. A file of -1 is a copy without a known file, printed as "?". A lastFile
// other than file is a copy that runs from one file into another.
ClonePlace Place(int file, int firstLine, int lastFile, int lastLine) {
    ClonePlace p;
    p.file = file;
    p.firstLine = firstLine;
    p.lastFile = lastFile;
    p.lastLine = lastLine;
    return p;
}

// One sample for many branches of the writer: a tab in a file name that must come out as \t, a
// copy across two files with a very large line number, a length of 1 for the singular "1 line", a
// fingerprint of 0x1 that must be padded to 16 digits, and a copy with no file.
AnalysisResult TwoClasses() {
    AnalysisResult r;
    r.files = {"src/a.c", "src/b\tc.c"};
    CloneClassPlaces big;
    big.length = 12;
    big.fingerprint = 0x3f9a0c1e5b27d4a8;
    big.copies = {Place(0, 7, 0, 18), Place(1, 40, 1, 51), Place(0, 1999999999, 1, 3)};
    CloneClassPlaces small;
    small.length = 1;
    small.fingerprint = 0x1;
    small.known = true;
    small.copies = {Place(-1, 1, -1, 1)};
    ClonePlace renamed = Place(1, 5, 1, 5);
    renamed.identical = false;
    // The arrow is given as its UTF-8 bytes and must pass through unchanged, unlike the tab in the
    // file name.
    renamed.renamings = {"x \xE2\x86\x92 y"};
    small.copies.push_back(renamed);
    r.classes = {big, small};
    return r;
}

// The sink lives in an inner scope so that it is destroyed before out is returned; bytes it hands
// over as late as its destructor are then still part of the text.
std::string TextOf(const AnalysisResult& r, const TextStyle& style) {
    std::string out;
    {
        OutputSink sink([&out](std::string_view bytes) { out += bytes; });
        ClassesTextOutput(r, style, sink);
    }
    return out;
}

TEST(ClassesText, PlainAndColouredBytes) {
    const AnalysisResult r = TwoClasses();
    // The styles are filled by position: colour first, then the known and new marks, then the
    // shape counts. A field added in front of these would shift the meaning of every case. With
    // shape off, a copy still prints its renaming; only the "(1 renamed)" of the header goes.
    struct Case {
        TextStyle style;
        std::string want;
    } cases[] = {
        {{false, false, false},
         "12 lines, 3 copies  [3f9a0c1e5b27d4a8]\n"
         "  src/a.c:7-18\n"
         "  src/b\\tc.c:40-51\n"
         "  src/a.c:1999999999-src/b\\tc.c:3\n"
         "\n"
         "1 line, 2 copies  [0000000000000001]\n"
         "  ?:1-1\n"
         "  src/b\\tc.c:5-5  renamed: x \xE2\x86\x92 y\n"
         "\n"},
        {{true, true, true},
         "\033[1m12 lines, 3 copies\033[0m  \033[2m[3f9a0c1e5b27d4a8]\033[0m  \033[33mnew\033[0m\n"
         "  \033[36msrc/a.c\033[0m:7-18\n"
         "  \033[36msrc/b\\tc.c\033[0m:40-51\n"
         "  \033[36msrc/a.c\033[0m:1999999999-\033[36msrc/b\\tc.c\033[0m:3\n"
         "\n"
         "\033[1m1 line, 2 copies\033[0m (1 renamed)  \033[2m[0000000000000001]\033[0m  "
         "\033[2mknown\033[0m\n"
         "  \033[36m?\033[0m:1-1\n"
         "  \033[36msrc/b\\tc.c\033[0m:5-5  \033[2mrenamed: x \xE2\x86\x92 y\033[0m\n"
         "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(r, c.style), c.want) << "colour " << c.style.color;
}

// A copy of a class of the given length at a TranList entry, on physical
// lines first-last of file 0, marked as overlapping or not.
ClonePlace At(int entry, int first, int last, bool overlaps) {
    ClonePlace p = Place(0, first, 0, last);
    // The entry places the copy in the compared lines, while first and last are lines of the file,
    // so the two may advance at different rates where a file has lines that are not compared.
    p.firstEntry = entry;
    p.overlaps = overlaps;
    return p;
}

TEST(ClassesText, SizesInFileLinesAndOverlappingRegions) {
    // In the third case the copies at 1-5 and 20-27 span 5 and 8 lines, hence "5-8 lines (5
    // compared)". In the last case entries 0, 2 and 3 chain together at length 3, but the copy at
    // entry 3 ends before entry 8, which opens a second region. Steps of 2 and 1 are uneven, so
    // the first region names no distance; 8 to 10 gives "2 lines apart".
    struct Case {
        const char* name;
        int length;
        std::vector<ClonePlace> copies;
        std::string want;
    } cases[] = {
        {"every copy spans its compared lines",
         5,
         {At(0, 1, 5, false), At(10, 20, 24, false)},
         "5 lines, 2 copies  [00000000000000aa]\n  a.c:1-5\n  a.c:20-24\n"},
        {"one more line in every copy",
         5,
         {At(0, 1, 6, false), At(10, 20, 25, false)},
         "6 lines (5 compared), 2 copies  [00000000000000aa]\n  a.c:1-6\n  a.c:20-25\n"},
        {"copies of different spans; one across a header and one unplaced count in neither",
         5,
         {At(0, 1, 5, false), At(10, 20, 27, false), Place(0, 90, 1, 2), Place(-1, 0, -1, 0)},
         "5-8 lines (5 compared), 4 copies  [00000000000000aa]\n  a.c:1-5\n  a.c:20-27\n"
         "  a.c:90-b.c:2\n  ?:0-0\n"},
        {"a run of three overlapping copies, one line apart, then a copy of its own",
         5,
         {At(0, 1, 5, true), At(1, 2, 6, true), At(2, 3, 7, true), At(20, 30, 34, false)},
         "5 lines, 4 copies  [00000000000000aa]\n  a.c:1-7  3 overlapping copies, 1 line "
         "apart\n  a.c:30-34\n"},
        {"two runs that touch no more: two regions; a comment line makes the steps uneven",
         3,
         {At(0, 1, 3, true), At(2, 3, 5, true), At(3, 6, 8, true), At(8, 12, 14, true),
          At(10, 14, 16, true)},
         "3 lines, 5 copies  [00000000000000aa]\n  a.c:1-8  3 overlapping copies\n"
         "  a.c:12-16  2 overlapping copies, 2 lines apart\n"},
    };
    for (const Case& c : cases) {
        AnalysisResult r;
        r.files = {"a.c", "b.c"};
        CloneClassPlaces k;
        k.length = c.length;
        k.fingerprint = 0xaa;
        k.copies = c.copies;
        r.classes = {k};
        // The added line end is the blank line that closes a class.
        EXPECT_EQ(TextOf(r, {}), c.want + "\n") << c.name;
    }
    // With shapes, a region says how many of its copies were renamed.
    AnalysisResult r;
    r.files = {"a.c"};
    CloneClassPlaces k;
    k.length = 4;
    // The copies at 1-4 and 2-5 merge into 1-5, and the region then gives a count of renamed
    // copies in place of the renaming itself. The fingerprint is left unset and is expected as
    // zeros.
    k.copies = {At(0, 1, 4, true), At(1, 2, 5, true)};
    k.copies[1].identical = false;
    k.copies[1].renamings = {"x \xE2\x86\x92 y"};
    r.classes = {k};
    EXPECT_EQ(TextOf(r, {false, false, true}),
              "4 lines, 2 copies (1 renamed)  [0000000000000000]\n"
              "  a.c:1-5  2 overlapping copies, 1 line apart, 1 renamed\n\n");
}

TEST(ClassesText, NewCopiesOfAKnownClass) {
    AnalysisResult r;
    r.files = {"a.c", "b.c"};
    CloneClassPlaces grown;
    grown.length = 7;
    grown.fingerprint = 0x2;
    grown.known = true;
    // The copies are printed in the order of this vector, not sorted: b.c:20 comes before a.c:30
    // in the expected text.
    grown.copies = {Place(0, 2, 0, 8), Place(1, 2, 1, 8), Place(1, 20, 1, 26), Place(0, 30, 0, 36)};
    // The marks are set on single copies of a class that is itself known, so the header counts
    // them and each marked line ends in "new".
    grown.copies[2].newCopy = true;
    grown.copies[3].newCopy = true;
    r.classes = {grown};
    struct Case {
        TextStyle style;
        std::string want;
    } cases[] = {
        {{false, true, false},
         "7 lines, 4 copies  [0000000000000002]  known, 2 new copies\n"
         "  a.c:2-8\n"
         "  b.c:2-8\n"
         "  b.c:20-26  new\n"
         "  a.c:30-36  new\n"
         "\n"},
        {{true, true, false},
         "\033[1m7 lines, 4 copies\033[0m  \033[2m[0000000000000002]\033[0m  "
         "\033[2mknown\033[0m, \033[33m2 new copies\033[0m\n"
         "  \033[36ma.c\033[0m:2-8\n"
         "  \033[36mb.c\033[0m:2-8\n"
         "  \033[36mb.c\033[0m:20-26  \033[33mnew\033[0m\n"
         "  \033[36ma.c\033[0m:30-36  \033[33mnew\033[0m\n"
         "\n"},
        // Without a baseline the marks mean nothing.
        {{false, false, false},
         "7 lines, 4 copies  [0000000000000002]\n"
         "  a.c:2-8\n"
         "  b.c:2-8\n"
         "  b.c:20-26\n"
         "  a.c:30-36\n"
         "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(r, c.style), c.want) << "colour " << c.style.color;
}

// Many classes, written in runs on several threads: the text is each class's
// own text, in order, for any number of threads. Large classes (one with
// more copies than a run takes) and runs of small ones alternate, so that the
// runs end inside both and in different places.
TEST(ClassesText, ThreadsWriteEveryClassOnceInOrder) {
    AnalysisResult r;
    r.files = {"a.c", "b.c"};
    for (int k = 0; k < 4000; ++k) {
        CloneClassPlaces c;
        c.length = 3;
        c.fingerprint = static_cast<std::uint64_t>(k);
        // Classes 7, 507 and so on up to 3507 get 9000 copies, eight classes in all; the others
        // get 2 to 6.
        const int copies = k % 500 == 7 ? 9000 : 2 + k % 5;
        for (int i = 0; i < copies; ++i) {
            // Each copy spans 3 lines and starts 10 after the one before, so no two of them
            // overlap.
            ClonePlace p = Place(i % 2, 10 * i + 1, i % 2, 10 * i + 3);
            if (i % 3 == 1) {
                p.identical = false;
                // The renaming carries the number of its class, as the fingerprint does, so text
                // that lands under another class changes the bytes.
                p.renamings = {"n" + std::to_string(k) + " \xE2\x86\x92 m"};
            }
            c.copies.push_back(p);
        }
        r.classes.push_back(c);
    }
    for (const bool code : {false, true}) {
        TextStyle style;
        style.shape = true;
        style.codeLines = code ? 2 : 0;  // files that do not exist: no code shown
        // The expected text is put together one class per call, before jobs is set, so its order
        // comes from this loop alone and not from the threads under test.
        std::string want;
        for (const CloneClassPlaces& c : r.classes) {
            AnalysisResult one;
            one.files = r.files;
            one.classes = {c};
            want += TextOf(one, style);
        }
        for (const int jobs : {1, 3, 8}) {
            style.jobs = jobs;
            EXPECT_EQ(TextOf(r, style), want) << jobs << " jobs, code " << code;
        }
    }
}

}  // namespace
}  // namespace twinscope::cli
