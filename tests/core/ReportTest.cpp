/*
 * Checks the text of the duplicate report and the way it reaches the disk. The report tests build
 * a small numbered listing, its file list and row origins and a detector, name pairs of copies by
 * line number, and compare the text with literal lines or with a second, simpler formatter. The
 * writing tests work in a temporary folder of their own and check the target's content and often
 * the number of folder entries, so that a lost old report or a leftover temporary file shows.
 * Several of them fork a child that is killed in the middle of a write, lower a process limit, or
 * need the superuser to make files of another user.
 */
#include "core/Report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/AtomicWriteTesting.h"
#include "core/ListingRows.h"
#include "core/PlaceLocator.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/Listing.h"
#include "tests/support/FirstDifference.h"

namespace twinscope {
namespace {

// The number fields come back as text with their leading zeros, because the report prints them as
// they stand, while the length is also given as a number.
TEST(ParseMatchLine, CutsTheFourParts) {
    const MatchLineParts p =
        ParseMatchLine("Matched 17 executable lines starting at 0012 and 0345");
    EXPECT_EQ(p.length, 17);
    EXPECT_EQ(p.runPart, "17 executable lines");
    EXPECT_EQ(p.first, "0012");
    EXPECT_EQ(p.second, "0345");
    // Another shape never raises.
    EXPECT_NO_THROW(ParseMatchLine(""));
    EXPECT_NO_THROW(ParseMatchLine("Matched"));
}

// The tag of an entry is the row of that file's header in the joined listing, counted from 0, or
// kNoHeaderRow for a file that contributed no rows.
StringList FileListOf(std::initializer_list<std::pair<const char*, int>> entries) {
    StringList list;
    for (const auto& [name, tag] : entries)
        list.Append(name, tag);
    return list;
}

// A listing numbered 1..n, padded to one width as preparation pads it.
StringList SequenceListing(int n, std::size_t width = 0) {
    StringList listing;
    for (int i = 1; i <= n; ++i) {
        const std::string number = std::to_string(i);
        // The comparison comes before the subtraction because both sizes are unsigned: with width
        // 0 the difference would wrap around to a huge count of zeros. Width 4 turns 12 into "0012
        // line".
        listing.Append(std::string(width > number.size() ? width - number.size() : 0, '0') +
                       number + " line");
    }
    return listing;
}

// The origins of the rows of a joined listing whose files have the header
// rows that fileList names; without headers, every row is file 0's.
std::vector<RowOrigin> RowsOf(const StringList& listing, const StringList& fileList) {
    std::vector<RowOrigin> rows;
    RowOrigin at{0, 0};
    for (int row = 0; row < listing.Count(); ++row) {
        bool header = false;
        for (int k = 0; k < fileList.Count(); ++k) {
            if (fileList.GetTag(k) == row) {
                at = {k, 0};
                header = true;
            }
        }
        if (!header)
            ++at.fileLine;
        rows.push_back(at);
    }
    return rows;
}

// A prepared listing, its files and the detector of its lines, and pairs of
// copies named by the line numbers that their match lines show.
struct ReportRun {
    StringList listing;
    StringList fileList;
    std::vector<RowOrigin> rows;
    DupDetector detector{2, false, nullptr};
    std::vector<MatchPair> pairs;

    ReportRun(StringList lines, StringList files)
        : listing(std::move(lines)), fileList(std::move(files)) {
        // Uses the members, since the parameters have been moved from by now. PrepareListing runs
        // before BuildTranList is entered, being one of its arguments.
        detector.BuildTranList(PrepareListing(listing), listing);
        rows = RowsOf(listing, fileList);
    }
    // Turns a line number as shown in the report into the index of the translated entry, which is
    // what a MatchPair holds. The two differ as soon as numbering starts above 0, has gaps, or
    // lines drop out in translation. A number that is not found fails the test and yields entry 0,
    // so that the rest can still run.
    int EntryNumbered(long long number) const {
        for (int k = 0; k < detector.LineCount; ++k) {
            if (LeadingNumberOf(detector.TranList.Get(k)) == number)
                return k;
        }
        ADD_FAILURE() << "no line numbered " << number;
        return 0;
    }
    // Adds a pair without checking that the two stretches are equal or fit into the listing, so a
    // test can state just the numbers it cares about. It returns the run so that calls can be
    // chained, and the pairs keep the order of the calls.
    ReportRun& Match(int length, long long first, long long second) {
        pairs.push_back({length, EntryNumbered(first), EntryNumbered(second)});
        return *this;
    }
    // The input holds pointers into this run, so the run must outlive it and stay where it is.
    // Tests change single fields of the returned input to try variants.
    ReportInput Input(bool multiFile) const {
        ReportInput input;
        input.matchPairs = &pairs;
        input.detector = &detector;
        input.multiFile = multiFile;
        input.fileList = &fileList;
        input.listing = &listing;
        input.rows = &rows;
        return input;
    }
};

TEST(ReportText, SingleFileRepeatsTheLineAndNamesTheFile) {
    ReportRun run(SequenceListing(400, 4), {});
    run.Match(7, 12, 345).Match(9, 2, 100);
    ReportInput input = run.Input(false);
    // The single-file form takes its name from here, as the file list is empty.
    input.fileName = "src/main.c";
    EXPECT_EQ(ReportText(input),
              "Matched 7 executable lines starting at 0012 and 0345 of src/main.c\r\n"
              "Matched 9 executable lines starting at 0002 and 0100 of src/main.c\r\n");
}

TEST(ReportText, AnEmptyListGivesNoBytes) {
    const ReportRun run(SequenceListing(6), FileListOf({{"a.c", 0}, {"b.c", 3}}));
    for (bool multi : {false, true}) {
        ReportInput input = run.Input(multi);
        input.fileName = "x.c";
        EXPECT_EQ(ReportText(input), "");
        // A missing list of pairs counts as an empty one.
        input.matchPairs = nullptr;
        EXPECT_EQ(ReportText(input), "");
    }
}

TEST(ReportText, MultiFileNamesTheFileOfEachCopy) {
    // Headers at rows 0 and 40: line 2 (row 1) in a.c, 42 (row 41) in b.c,
    // 41 (row 40, the header of b.c) in a.c, 1 (the first header) in no file.
    ReportRun run(SequenceListing(60), FileListOf({{"a.c", 0}, {"b.c", 40}}));
    run.Match(3, 2, 42).Match(9, 5, 20).Match(10, 41, 50).Match(4, 1, 44);
    ReportInput input = run.Input(true);
    // A name left from an earlier load must not appear in the multi-file form, which takes its
    // names from the file list.
    input.fileName = "stale.c";
    input.multiFileRun = true;
    EXPECT_EQ(ReportText(input),
              "3 executable lines from a.c and b.c\r\n"
              "9 executable lines from a.c and a.c\r\n"
              "10 executable lines from a.c and b.c\r\n"
              "4 executable lines from  and b.c\r\n");
    // Without the rows of the listing no file can be named.
    input.rows = nullptr;
    EXPECT_EQ(ReportText(input),
              "3 executable lines from  and \r\n"
              "9 executable lines from  and \r\n"
              "10 executable lines from  and \r\n"
              "4 executable lines from  and \r\n");
}

TEST(ReportText, AMiddleFileWithoutLinesIsNeverNamed) {
    ReportRun run(SequenceListing(6), FileListOf({{"a.c", 0}, {"e.c", kNoHeaderRow}, {"b.c", 3}}));
    run.Match(2, 2, 5).Match(2, 3, 4);
    EXPECT_EQ(ReportText(run.Input(true)),
              "2 executable lines from a.c and b.c\r\n"
              "2 executable lines from a.c and a.c\r\n");
}

TEST(ReportText, RowsAreFoundByLineNumberNotByTheStep) {
    // A joined listing whose first file begins with an indented line: the
    // header's number field takes in "0", the line step reads as 3, and
    // X div 3 - 1 would put line 2 before the first header and line 6 into
    // a.c. The rows that carry the numbers say a.c and b.c.
    ReportRun run({"1 0 a.c", "2     x = 1;", "3     y = 2;", "4 z", "5 0 b.c", "6     x = 1;",
                   "7     y = 2;", "8 z"},
                  FileListOf({{"a.c", 0}, {"b.c", 4}}));
    run.Match(3, 2, 6);
    EXPECT_EQ(ReportText(run.Input(true)), "3 executable lines from a.c and b.c\r\n");

    // Kept numbering in steps of 10 with a gap: the same lookup.
    ReportRun kept({"10 0 a.c", "20 p", "30 q", "50 0 b.c", "60 p", "70 q"},
                   FileListOf({{"a.c", 0}, {"b.c", 3}}));
    // Number 60 stands in row 4, behind the header of b.c at row 3. Dividing by the step of 10
    // would give row 5, because number 40 is missing.
    kept.Match(2, 20, 60);
    EXPECT_EQ(ReportText(kept.Input(true)), "2 executable lines from a.c and b.c\r\n");
}

TEST(ReportText, AMultiFileRunWithOneContributingFileNamesThatFile) {
    ReportRun run(SequenceListing(12), FileListOf({{"empty.c", kNoHeaderRow}, {"only.c", 0}}));
    run.Match(5, 2, 7);
    ReportInput input = run.Input(false);
    input.fileName = "older-load.c";
    input.multiFileRun = true;
    // The name comes from the one entry that has a header row, here the second in the list, and
    // not from fileName.
    EXPECT_EQ(SingleFileNameOf(input), "only.c");
    // The listing was built without padding, but twelve rows need two digits, so the fields read
    // 02 and 07.
    EXPECT_EQ(ReportText(input), "Matched 5 executable lines starting at 02 and 07 of only.c\r\n");
    // A single-file load keeps its own name even with an old FileList.
    input.multiFileRun = false;
    EXPECT_EQ(ReportText(input),
              "Matched 5 executable lines starting at 02 and 07 of older-load.c\r\n");
}

// Hidden temporary files in place of unnamed ones while it lives.
struct HiddenTemporaries {
    // The switch is a global one, so the destructor turns it off again even when a failed ASSERT
    // leaves the test early. Otherwise later tests would run with hidden files too.
    HiddenTemporaries() { UseHiddenTemporariesOnly(true); }
    ~HiddenTemporaries() { UseHiddenTemporariesOnly(false); }
};

// Gives each test a fresh folder and removes it afterwards. The tests look at the folder from
// outside, through its entries and the bytes of its files, and so notice temporary files that a
// write leaves behind.
class WriteFileAtomicallyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ts-report-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, which is why it gets the string's
        // own buffer and why dir_ is set only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // A test may have taken away the write permission of the folder, and without it the
        // entries could not be removed.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir_);
    }
    static std::string Read(const std::filesystem::path& p) {
        // Binary mode keeps the \r\n line ends as they are on disk.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int EntriesInDir() const {
        // The iterator leaves out just "." and "..", so hidden files count as well. Entries of
        // subfolders do not.
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir_),
                                              std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir_;
};

TEST_F(WriteFileAtomicallyTest, CreatesAndReplacesKeepingPermissionBits) {
    const std::string path = (dir_ / "report").string();
    WriteFileAtomically(path, "one\r\n");
    EXPECT_EQ(Read(path), "one\r\n");
    ::chmod(path.c_str(), 0640);
    // The new file must take over the bits set above, and an empty text must still replace the old
    // content.
    WriteFileAtomically(path, "");
    EXPECT_EQ(Read(path), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask cuts off the file type, which st_mode holds in its higher bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesInDir(), 1);  // no temporary file left
}

TEST_F(WriteFileAtomicallyTest, BytesHandedOverInPiecesArriveInOrder) {
    const std::string path = (dir_ / "report.txt").string();
    WriteFileAtomically(path, [](const ByteSink& put) {
        // Covers small pieces, an empty one and one of 3 MiB in a row, so that text already
        // waiting in a buffer must go out ahead of the large piece.
        put("one ");
        put("");
        put(std::string(3u << 20, 'x'));  // more than one buffer's worth
        put("\r\n");
    });
    EXPECT_EQ(Read(path), "one " + std::string(3u << 20, 'x') + "\r\n");
    EXPECT_EQ(EntriesInDir(), 1);

    // A producer that fails halfway leaves the old report and no temporary file.
    EXPECT_THROW(WriteFileAtomically(path,
                                     [](const ByteSink& put) {
                                         // The large piece makes it likely that bytes have been
                                         // written when the exception comes. The exception must
                                         // come out with its own type, not turned into a
                                         // WriteError.
                                         put(std::string(3u << 20, 'y'));
                                         throw std::bad_alloc();
                                     }),
                 std::bad_alloc);
    EXPECT_EQ(Read(path), "one " + std::string(3u << 20, 'x') + "\r\n");
    EXPECT_EQ(EntriesInDir(), 1);
}

TEST(ReportLines, HandsOverTheBytesOfReportText) {
    ReportRun run({"1 0 a.c", "2 x", "3 y", "4 z", "5 0 b.c", "6 x", "7 y", "8 x", "9 y"},
                  FileListOf({{"a.c", 0}, {"b.c", 4}}));
    run.Match(5, 2, 8).Match(6, 3, 9);
    for (bool multi : {false, true}) {
        ReportInput in = run.Input(multi);
        in.fileName = "one.c";
        std::string streamed;
        int pieces = 0;
        // How the text is cut into pieces is left open. Just the joined bytes and the fact that
        // something was handed over are checked.
        WriteReportLines(in, [&](std::string_view bytes) {
            streamed += bytes;
            ++pieces;
        });
        EXPECT_EQ(streamed, ReportText(in)) << multi;
        EXPECT_GT(pieces, 0);
    }
}

// A joined listing of files of equal lines: a run at every distance, so
// that the pairs fill many pieces of the formatting on several threads.
struct JoinedRun {
    StringList listing;
    StringList fileList;
    std::vector<RowOrigin> rows;
    DupDetector detector{2, false, nullptr};
    std::vector<std::string> lines;
    std::vector<MatchPair> pairs;
    std::vector<int> tranRows;

    JoinedRun(int files, int linesPerFile) {
        for (int f = 0; f < files; ++f) {
            // The count is taken before the header is appended and is therefore the header's row.
            fileList.Append("f" + std::to_string(f) + ".c", listing.Count());
            listing.Append("0 f" + std::to_string(f) + ".c");
            for (int k = 0; k < linesPerFile; ++k)
                listing.Append("x");
        }
        // Moves each real file one place up in the list, so a report that mixed up list positions
        // and files would name the wrong ones. RowsOf must run after this, because it stores list
        // positions.
        fileList.InsertFront("empty.c", kNoHeaderRow);
        rows = RowsOf(listing, fileList);
        // The order matters: the indicators are built from the translated lines, and the match
        // list from the indicators. The lines and the pairs then describe the same matches in the
        // same order, one as text and one as entry numbers, which is what the comparison below
        // rests on.
        detector.BuildTranList(PrepareListing(listing), listing);
        detector.BuildMatchIndicators();
        detector.FillMatchList(lines);
        pairs = detector.MatchPairs();
        tranRows = TranListRows(detector, listing);
    }
};

// The report of match lines read back from their text: the row carrying
// each copy's number and the last header before it, found by one walk over
// the listing.
std::string ReportOfLines(const JoinedRun& run, const ReportInput& input) {
    // Serves as the yardstick for ReportText: it uses neither the pairs nor the row origins, just
    // the numbers printed in the match lines, so an error in the lookup by entry cannot hide in
    // both results.
    std::map<long long, int> rowOfNumber;
    std::map<int, std::string> headerNames;
    for (int k = 0; k < run.fileList.Count(); ++k) {
        if (run.fileList.GetTag(k) != kNoHeaderRow)
            headerNames[run.fileList.GetTag(k)] = run.fileList.Get(k);
    }
    std::vector<std::string> fileOfRow;
    std::string lastHeader;
    for (int row = 0; row < run.listing.Count(); ++row) {
        // emplace keeps the first row if a number should occur twice.
        rowOfNumber.emplace(LeadingNumberOf(run.listing.Get(row)), row);
        // Stored before the header check, so a header row gets the file before it and the first
        // header gets an empty name. Row r of a later file gets the name of the last header above
        // it.
        fileOfRow.push_back(lastHeader);
        if (const auto header = headerNames.find(row); header != headerNames.end())
            lastHeader = header->second;
    }
    auto fileOf = [&](std::string_view field) -> std::string {
        const auto row = rowOfNumber.find(LeadingNumberOf(field));
        return row == rowOfNumber.end() ? "" : fileOfRow[static_cast<std::size_t>(row->second)];
    };
    std::string text;
    for (const std::string& line : run.lines) {
        const MatchLineParts parts = ParseMatchLine(line);
        // The conditional covers the whole right side: the multi-file form keeps just the run part
        // and names two files, the other keeps the whole line and adds one name.
        text += input.multiFile ? parts.runPart + " from " + fileOf(parts.first) + " and " +
                                      fileOf(parts.second)
                                : line + " of " + SingleFileNameOf(input);
        text += "\r\n";
    }
    return text;
}

TEST(ReportText, PairsGiveTheBytesOfTheirMatchLines) {
    const JoinedRun run(6, 2500);
    // Makes sure that there are enough pairs for the formatting to be split, since a short list
    // would not try the threads.
    ASSERT_GT(run.pairs.size(), 10000u);
    for (const bool multi : {false, true}) {
        ReportInput pairs;
        pairs.multiFile = multi;
        pairs.multiFileRun = true;
        pairs.fileName = "old.c";
        pairs.fileList = &run.fileList;
        pairs.listing = &run.listing;
        pairs.rows = &run.rows;
        pairs.matchPairs = &run.pairs;
        // A copy, because the run is const and shared by both rounds.
        DupDetector detector = run.detector;  // its Jobs vary below
        pairs.detector = &detector;
        const std::string expected = ReportOfLines(run, pairs);
        ASSERT_FALSE(expected.empty());
        // Without tranRows the report has to find the rows by itself, and both ways must give the
        // same bytes. The cast is needed so that both elements of the braced list have one type.
        for (const std::vector<int>* rows :
             {&run.tranRows, static_cast<const std::vector<int>*>(nullptr)}) {
            pairs.tranRows = rows;
            for (const int jobs : {1, 3}) {
                detector.Jobs = jobs;
                const std::string got = ReportText(pairs);
                // EXPECT_EQ would print both texts in full, which run to thousands of lines. This
                // shows just the first place where they differ.
                EXPECT_TRUE(got == expected)
                    << "multi " << multi << ", rows given " << (rows != nullptr) << ", jobs "
                    << jobs << ": " << testing::FirstDifference(got, expected);
            }
        }
    }
}

TEST_F(WriteFileAtomicallyTest, ANameOfTheLongestLengthIsWritten) {
    // The temporary file beside it must not need a longer name than allowed.
    const std::string path = (dir_ / std::string(255, 'r')).string();
    WriteFileAtomically(path, "one\r\n");
    EXPECT_EQ(Read(path), "one\r\n");
    EXPECT_EQ(EntriesInDir(), 1);
}

TEST_F(WriteFileAtomicallyTest, FailuresNameTheFileAndLeaveNothingBehind) {
    const std::string missingDir = (dir_ / "no-such-dir" / "r.txt").string();
    const std::string aDirectory = (dir_ / "sub").string();
    std::filesystem::create_directory(aDirectory);
    // The file makes the folder non-empty, so its loss would show, and also serves as the path
    // component that is not a folder.
    std::ofstream((dir_ / "sub" / "keep"), std::ios::binary) << "x";
    const std::string underAFile = (dir_ / "sub" / "keep" / "r.txt").string();
    for (const std::string& path : {missingDir, aDirectory, underAFile}) {
        try {
            WriteFileAtomically(path, "data\r\n");
            ADD_FAILURE() << "no error for " << path;
        } catch (const WriteError& e) {
            // rfind with position 0 matches at the start alone, so this tests the prefix. The
            // reason after it comes from the system and is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path + ": ", 0), 0u)
                << e.what();
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(aDirectory));
    EXPECT_EQ(Read(dir_ / "sub" / "keep"), "x");
    // Just "sub" may be there: the missing folder must not have been created.
    EXPECT_EQ(EntriesInDir(), 1);
}

TEST_F(WriteFileAtomicallyTest, AWriteThatFailsHalfwayKeepsTheOldReport) {
    const std::string path = (dir_ / "report.txt").string();
    WriteFileAtomically(path, "old report\r\n");

    // Limit the file size so that the write itself fails after a few bytes.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which would end the test program. Ignored, it lets
    // the write fail with an error instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone, since an unprivileged process could not raise the hard limit
    // again.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept in a flag and checked after the limit is restored, because the limit
    // holds for the whole process and would also cut off test output going to a file.
    bool failed = false;
    try {
        WriteFileAtomically(path, std::string(4096, 'n'));
    } catch (const WriteError&) {
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(Read(path), "old report\r\n");
    EXPECT_EQ(EntriesInDir(), 1);
}

TEST_F(WriteFileAtomicallyTest, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
    namespace fs = std::filesystem;
    fs::create_directory(dir_ / "real");
    std::ofstream(dir_ / "real" / "report.txt", std::ios::binary) << "old\r\n";
    ::chmod((dir_ / "real" / "report.txt").c_str(), 0640);
    // A relative link to a relative link, each resolved from its own folder.
    fs::create_symlink("real/report.txt", dir_ / "inner");
    // Following "outer" leads from real/ up to "inner" and from there down to real/report.txt.
    // Resolving either link from the wrong folder would miss the file.
    fs::create_symlink("../inner", dir_ / "real" / "outer");
    WriteFileAtomically((dir_ / "real" / "outer").string(), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "real" / "outer"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "inner"));
    EXPECT_EQ(Read(dir_ / "real" / "report.txt"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "real" / "report.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The two entries are report.txt and the link "outer", so no temporary file stayed in the
    // target's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 2);

    // A dangling link gets its file created where it points.
    fs::create_symlink("real/fresh.txt", dir_ / "dangling");
    // The target does not exist yet, so this creates real/fresh.txt and leaves the link in place.
    WriteFileAtomically((dir_ / "dangling").string(), "x\r\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
    EXPECT_EQ(Read(dir_ / "real" / "fresh.txt"), "x\r\n");

    // A loop and a link to a folder are errors that name the path given.
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
    fs::create_directory_symlink("real", dir_ / "folder-link");
    for (const char* name : {"loop-a", "folder-link"}) {
        const std::string path = (dir_ / name).string();
        try {
            WriteFileAtomically(path, "data\r\n");
            ADD_FAILURE() << "no error for " << path;
        } catch (const WriteError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path + ": ", 0), 0u)
                << e.what();
        }
    }
    // A failed write must not have replaced either link with a plain file.
    EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "folder-link"));
}

TEST_F(WriteFileAtomicallyTest, AReadOnlyFolderKeepsTheOldReport) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const std::string path = (dir_ / "report.txt").string();
    WriteFileAtomically(path, "old\r\n");
    // Files in the folder can still be read, but none can be created or renamed. The old report
    // itself stays writable, so the expected error also shows that the writer does not fall back
    // to overwriting it in place. TearDown gives the permission back.
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(WriteFileAtomically(path, "new\r\n"), WriteError);
    EXPECT_EQ(Read(path), "old\r\n");
}

TEST_F(WriteFileAtomicallyTest, ReasonsOfRefusedTargetsAreExact) {
    std::ofstream(dir_ / "file.txt", std::ios::binary) << "x";
    std::filesystem::create_directory(dir_ / "sub");
    // Gives file.txt a second name, which the last case needs. The case "file.txt/" must fail for
    // its trailing slash before the links matter.
    std::filesystem::create_hard_link(dir_ / "file.txt", dir_ / "second-name");
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"file.txt/", "Not a directory"},
        {"sub", "Is a directory"},
        {"sub/", "Is a directory"},
        {"new/", "Is a directory"},
        // Replacing one name of a file with two would split it silently.
        {"file.txt", "it has other hard links, which replacing it would split off"},
    };
    // The whole message is compared here, not just its beginning, so each reason must match word
    // for word.
    for (const auto& c : cases) {
        const std::string path = (dir_ / c.name).string();
        try {
            WriteFileAtomically(path, "data\r\n");
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const WriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write " + path + ": " + c.reason);
        }
    }
    EXPECT_EQ(Read(dir_ / "file.txt"), "x");
    // file.txt, second-name and sub; "new" must not have been created.
    EXPECT_EQ(EntriesInDir(), 3);
}

// A child process writes a report far larger than a pipe's buffer and is
// killed while it writes: the old report stays and no temporary file is left.
TEST_F(WriteFileAtomicallyTest, AWriterKilledMidWriteLeavesNoTemporaryFile) {
    const std::string path = (dir_ / "report.txt").string();
    WriteFileAtomically(path, "old report\r\n");
    // SIGKILL cannot be caught, so no cleanup code runs in that round. The folder stays tidy only
    // if the temporary file has no name in it.
    for (const int sig : {SIGTERM, SIGINT, SIGKILL}) {
        // The pipe tells the parent that the child has reached the middle of its write, so the
        // test needs no waiting time.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not return into the test framework, or it would run TearDown and the
        // remaining tests a second time. It leaves through the signal or through _exit, whose code
        // 3 fails the check of the exit status below.
        if (child == 0) {
            ::close(ready[0]);
            ::signal(sig, SIG_DFL);
            try {
                WriteFileAtomically(path, [&](const ByteSink& put) {
                    put(std::string(8u << 20, 'n'));
                    (void)!::write(ready[1], "w", 1);
                    // pause returns after a handled signal, so the loop keeps the write unfinished
                    // until the process ends.
                    for (;;)
                        ::pause();  // killed here, in the middle of the write
                });
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(ready[1]);
        char c = 0;
        // Blocks until the child's byte arrives. The parent has closed its own write end, so if
        // the child dies early the read returns 0 and the test fails instead of hanging.
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << sig;
        ::close(ready[0]);
        ::kill(child, sig);
        int status = 0;
        // Once the child has been collected, its open files are closed, so the folder can be
        // looked at without a race.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_EQ(Read(path), "old report\r\n") << sig;
        EXPECT_EQ(EntriesInDir(), 1) << "a temporary file is left after signal " << sig;
    }
}

// Where no unnamed files can be made, the report is written under a hidden
// name first; a signal that ends the writer then must take that file away,
// also when it reaches a thread other than the writing one.
TEST_F(WriteFileAtomicallyTest, WithoutUnnamedFilesAKilledWriterLeavesNoTemporaryFile) {
    const std::string path = (dir_ / "report.txt").string();
    struct Case {
        int sig;
        bool oldReport;    // a report is there to be replaced
        bool otherThread;  // the writing thread blocks the signal
    } cases[] = {
        {SIGTERM, true, false},  {SIGINT, true, false}, {SIGHUP, true, false},
        {SIGTERM, false, false}, {SIGINT, true, true},  {SIGHUP, false, true},
    };
    for (const Case& c : cases) {
        // Each round starts from an empty folder, because some cases expect no old report to be
        // there.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        if (c.oldReport)
            WriteFileAtomically(path, "old report\r\n");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The child inherits ignored signals and the signal mask from the test program. Both
            // are reset, so that the signal sent later has its normal effect.
            for (const int sig : {SIGTERM, SIGINT, SIGHUP})
                ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            std::thread other;
            // Started before the writer blocks the signal, so this thread inherits an empty mask
            // and the kernel delivers the signal to it.
            if (c.otherThread)
                other = std::thread([] {
                    for (;;)
                        ::pause();
                });
            // Set after the fork, so the switch changes the child alone.
            UseHiddenTemporariesOnly(true);
            try {
                WriteFileAtomically(path, [&](const ByteSink& put) {
                    put(std::string(8u << 20, 'n'));
                    // Blocked from within the producer, when the write has already begun. A mask
                    // set earlier would also have been inherited by the other thread.
                    if (c.otherThread) {
                        sigset_t mine;
                        sigemptyset(&mine);
                        sigaddset(&mine, c.sig);
                        ::pthread_sigmask(SIG_BLOCK, &mine, nullptr);
                    }
                    (void)!::write(ready[1], "w", 1);
                    for (;;)
                        ::pause();  // killed here, in the middle of the write
                });
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(ready[1]);
        char ch = 0;
        ASSERT_EQ(::read(ready[0], &ch, 1), 1) << c.sig;
        ::close(ready[0]);
        // Counts the old report, if there is one, and the hidden file. This proves that the child
        // really took the way with a named temporary, as an unnamed one would not be seen.
        EXPECT_EQ(EntriesInDir(), c.oldReport ? 2 : 1) << "the hidden file is there";
        ::kill(child, c.sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The cleanup must not swallow the signal: the parent has to see a death by that signal,
        // not a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.sig;
        if (c.oldReport) {
            EXPECT_EQ(Read(path), "old report\r\n") << c.sig;
        }
        // The old report alone, or an empty folder where there was none: a half-written report
        // must not appear under the final name.
        EXPECT_EQ(EntriesInDir(), c.oldReport ? 1 : 0)
            << "a temporary file is left after signal " << c.sig
            << (c.otherThread ? " (other thread)" : "");
    }
    // The same path completes and fails as the usual one does.
    const HiddenTemporaries hidden;
    // The last case left the folder empty, so this creates the report, and the failing write after
    // it has something to preserve.
    WriteFileAtomically(path, "new report\r\n");
    EXPECT_EQ(Read(path), "new report\r\n");
    EXPECT_THROW(WriteFileAtomically(path,
                                     [](const ByteSink& put) {
                                         put("half");
                                         throw WriteError("stopped");
                                     }),
                 WriteError);
    EXPECT_EQ(Read(path), "new report\r\n");
    EXPECT_EQ(EntriesInDir(), 1);
}

// Both cases need another user's files, which only the superuser can make.
TEST_F(WriteFileAtomicallyTest, ALinkPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs the superuser";
    const uid_t other = 65534;
    const std::filesystem::path shared = dir_ / "shared";
    std::filesystem::create_directory(shared);
    // The sticky bit lets anybody create entries but remove just their own, as in /tmp. The mode
    // is set by chmod because the umask would cut it down at creation.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::ofstream(dir_ / "victim", std::ios::binary) << "precious\n";
    std::filesystem::create_symlink(dir_ / "victim", shared / "report.txt");
    // lchown changes the owner of the link itself, where chown would change the victim file.
    ASSERT_EQ(::lchown((shared / "report.txt").c_str(), other, other), 0);

    const std::string path = (shared / "report.txt").string();
    try {
        WriteFileAtomically(path, "report\r\n");
        ADD_FAILURE() << "the planted link was followed";
    } catch (const WriteError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path + ": ", 0), 0u) << e.what();
    }
    EXPECT_EQ(Read(dir_ / "victim"), "precious\n");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "report.txt"));

    // The folder's owner may place links there; they are followed.
    ASSERT_EQ(::lchown((shared / "report.txt").c_str(), 0, 0), 0);
    // The same path and the same link as before; its owner alone decides whether the write goes
    // through to the victim.
    WriteFileAtomically(path, "report\r\n");
    EXPECT_EQ(Read(dir_ / "victim"), "report\r\n");
}

// The same rule for a link anywhere on the path: a planted link to a folder
// must not carry the write elsewhere either.
TEST_F(WriteFileAtomicallyTest, APlantedLinkAnywhereOnThePathIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs the superuser";
    namespace fs = std::filesystem;
    const uid_t other = 65534;
    const fs::path shared = dir_ / "shared";
    const fs::path elsewhere = dir_ / "elsewhere";
    // Each case varies the mode of the shared folder, the owner of the links in it and the path
    // used. A link is refused when it lies in a folder that is sticky and writable by others and
    // belongs to neither the user nor the folder's owner. Mode 01755 lacks the write permission
    // for others and 0777 the sticky bit, so both are followed.
    struct Case {
        const char* name;
        mode_t sharedMode;
        uid_t linkOwner;
        const char* written;  // the path given, below dir_
        bool followed;
    } cases[] = {
        {"another user's folder link", 01777, other, "shared/pdir/r.txt", false},
        {"another user's file link", 01777, other, "shared/pfile", false},
        {"reached through a link of one's own", 01777, other, "mine/r.txt", false},
        {"after .. out of the linked folder", 01777, other, "shared/pdir/../elsewhere/r.txt",
         false},
        {"the user's own folder link", 01777, 0, "shared/pdir/r.txt", true},
        {"a sticky folder only its owner writes", 01755, other, "shared/pdir/r.txt", true},
        {"a shared folder without the sticky bit", 0777, other, "shared/pdir/r.txt", true},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because a followed link overwrites r.txt and the modes and
        // owners differ.
        fs::remove_all(shared);
        fs::remove_all(elsewhere);
        fs::remove(dir_ / "mine");
        fs::create_directory(shared);
        fs::create_directory(elsewhere);
        std::ofstream(elsewhere / "r.txt", std::ios::binary) << "precious\n";
        fs::create_directory_symlink(elsewhere, shared / "pdir");
        fs::create_symlink(elsewhere / "r.txt", shared / "pfile");
        // This link belongs to the user and lies outside the shared folder, but it leads through
        // pdir, so each link met on the way has to be judged, not just the first.
        fs::create_directory_symlink(shared / "pdir", dir_ / "mine");
        ASSERT_EQ(::chmod(shared.c_str(), c.sharedMode), 0);
        for (const char* link : {"pdir", "pfile"})
            ASSERT_EQ(::lchown((shared / link).c_str(), c.linkOwner, c.linkOwner), 0);

        // In the case with "..", pdir leads to elsewhere, ".." from there is dir_, and the path
        // goes down into elsewhere again. Cutting "pdir/.." out of the text beforehand would lose
        // the planted link from sight.
        const std::string path = (dir_ / c.written).string();
        try {
            WriteFileAtomically(path, "report\r\n");
            // Reached when no error was thrown, which is right just for the cases that may be
            // followed.
            EXPECT_TRUE(c.followed) << c.name << ": the planted link was followed";
        } catch (const WriteError& e) {
            EXPECT_FALSE(c.followed) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write " + path +
                          ": a symbolic link on the way belongs to another user in a shared "
                          "sticky folder")
                << c.name;
        }
        EXPECT_EQ(Read(elsewhere / "r.txt"), c.followed ? "report\r\n" : "precious\n") << c.name;
        EXPECT_TRUE(fs::is_symlink(shared / "pdir")) << c.name;
    }
    ::chmod(shared.c_str(), 0755);
}

TEST_F(WriteFileAtomicallyTest, SetuidAndSetgidAreDroppedWhenTheOwnerChanges) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner needs the superuser";
    const std::string path = (dir_ / "report").string();
    std::ofstream(path, std::ios::binary) << "old";
    // The owner is changed before the mode, because changing the owner of an executable file
    // clears its setuid and setgid bits.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    WriteFileAtomically(path, "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replacement belongs to the writer. Had it kept setuid, a program of an ordinary user
    // would now run with the superuser's rights, so 06755 must come out as 0755.
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    // The same owner keeps them.
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    WriteFileAtomically(path, "again\r\n");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file already belonged to the superuser, so the bits give nobody new rights and stay.
    EXPECT_EQ(st.st_mode & 07777, 06755u);
}

// /dev/fd/N and a shell's >(command) lead to a pipe that only the kernel can
// follow; the report goes into it.
TEST_F(WriteFileAtomicallyTest, APipeOfThisProcessIsWrittenInPlace) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string path = "/dev/fd/" + std::to_string(ends[1]);
    // Nothing reads yet, but eight bytes fit into the pipe's buffer, so the write does not block.
    WriteFileAtomically(path, "report\r\n");
    ::close(ends[1]);
    char buffer[64] = {};
    // "report" and the two line end characters make 8 bytes. The buffer starts zeroed, so the text
    // read is terminated for the comparison below.
    EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer), "report\r\n");
    ::close(ends[0]);

    // A reader that has gone is an error, not the end of the program.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // Writing to a pipe without a reader raises SIGPIPE, whose default action ends the process.
    // The writer has to keep that from happening and turn the failure into a WriteError with the
    // system's reason.
    try {
        WriteFileAtomically("/dev/fd/" + std::to_string(ends[1]), "report\r\n");
        ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write /dev/fd/" + std::to_string(ends[1]) + ": Broken pipe");
    }
    ::close(ends[1]);
}

}  // namespace
}  // namespace twinscope
