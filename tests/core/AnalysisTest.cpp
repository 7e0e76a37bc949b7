// The analysis of a run: each way a listing ends the run early is a stop
// reason with the data a front end words it with, and a listing that runs to
// the end stops for no reason.
#include "core/Analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/RuleChoice.h"
#include "tests/support/ScratchFolderTest.h"

namespace twinscope {
namespace {

class AnalysisTest : public ScratchFolderTest {};

const char* const kCopies =
    "int a = 1;\nint b = 2;\nint c = 3;\nint d = 4;\nint e = 5;\n"
    "x();\n"
    "int a = 1;\nint b = 2;\nint c = 3;\nint d = 4;\nint e = 5;\n";

TEST_F(AnalysisTest, EachStopHasItsReasonAndData) {
    StartupSettings cRules;
    cRules.blockCommentRules = StringList{"/* */"};
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        StopReason reason;
        std::string text = "";  // the stop's text (or message part)
        int fileLine = 0;
        std::string first = "";
        std::string second = "";
        int lineStep = 0;
    } cases[] = {
        {{{"a.c", kCopies}}, StopReason::None},
        {{{"a.c", kCopies}, {"b.c", kCopies}}, StopReason::None},
        // A row without a leading digit ends the reading of numbers.
        {{{"later.c", "1 a\nb\n12345678901 c\n"}}, StopReason::None},
        {{{"prog.c", std::string("\x7f"
                                 "ELF\x02\x01\x01\0\0\0int a;\nint b;\n",
                                 23)}},
         StopReason::Unreadable,
         "looks binary"},
        {{{"one.c", "\n  only line\n\n"}}, StopReason::TooFewLines},
        {{{"blank.c", "\n\n"}, {"blank2.c", "\n"}}, StopReason::TooFewLines},
        {{{"big.c", "1 a\n12345678901 b\n"}}, StopReason::NumberBeyond32Bits, "12345678901", 2},
        {{{"step.c", "20 a\n40 b\n"}}, StopReason::LineStepOutOfRange, "", 0, "20", "40", 20},
        {{{"step11.c", "1 a\n12 b\n"}}, StopReason::LineStepOutOfRange, "", 0, "01", "12", 11},
        {{{"indented.c", "    x = 1;\ny = 2;\n"}},
         StopReason::LineNumbersUnreadable,
         "",
         0,
         "1",
         "2 y ="},
        {{{"zero.c", "0 a\n1 b\n"}}, StopReason::NotNumberedFromOne, "0"},
        {{{"comments.c", "/* all\n   comment */\n"}}, StopReason::NoExecutableLines},
    };
    for (const Case& c : cases) {
        AnalysisRequest request;
        for (const auto& [name, bytes] : c.files)
            request.files.push_back(Write(name, bytes));
        request.multiFileRun = c.files.size() > 1;
        request.rules.settings = &cRules;
        request.cloneClasses = true;
        const AnalysisResult r = Analyse(request);
        const std::string name = c.files.front().first;
        EXPECT_EQ(r.stop.reason, c.reason) << name;
        switch (c.reason) {
            case StopReason::None:
                EXPECT_EQ(r.lineStep, 1) << name;
                EXPECT_EQ(r.matchPairs.empty(), name == "later.c") << name;
                EXPECT_EQ(r.classes.empty(), name == "later.c") << name;
                break;
            case StopReason::Unreadable:
                EXPECT_NE(r.stop.message.find(c.text), std::string::npos) << r.stop.message;
                break;
            case StopReason::NumberBeyond32Bits:
                EXPECT_EQ(r.stop.file, 0);
                EXPECT_EQ(r.stop.fileLine, c.fileLine);
                EXPECT_EQ(r.stop.text, c.text);
                break;
            case StopReason::LineStepOutOfRange:
                EXPECT_EQ(r.lineStep, c.lineStep) << name;
                [[fallthrough]];
            case StopReason::LineNumbersUnreadable:
                EXPECT_EQ(r.stop.first, c.first);
                EXPECT_EQ(r.stop.second, c.second);
                break;
            case StopReason::NotNumberedFromOne:
                EXPECT_EQ(r.stop.text, c.text);
                break;
            case StopReason::NoExecutableLines:
                // The listing and its detector stay for the outputs of an empty run.
                EXPECT_EQ(r.listing.Count(), 2);
                ASSERT_NE(r.detector, nullptr);
                EXPECT_FALSE(r.detector->HasLines());
                break;
            default:
                break;
        }
    }
}

// The window's run: a listing it has read, its own detector, the errors it
// raises as they came, and a head numbered 0 that translates to nothing.
TEST(AnalyseListingTest, TheWindowsRunOnItsOwnListingAndDetector) {
    struct Case {
        std::vector<std::string> lines;
        StopReason reason;
        bool error;         // the stop keeps an error to raise
        bool madeDetector;  // the numbering passed: the detector was asked for
    } cases[] = {
        {{"1 a", "2 b", "3 a", "4 b"}, StopReason::None, false, true},
        {{"0 a", "1 b"}, StopReason::NoExecutableLines, false, true},
        {{"only"}, StopReason::TooFewLines, true, false},
        {{"20 a", "40 b"}, StopReason::LineStepOutOfRange, false, false},
        {{"4294967296 a", "2 b"}, StopReason::PreparationFailed, true, false},
    };
    for (const Case& c : cases) {
        AnalysisRequest request;
        request.stopUnnumbered = false;
        request.keepMatchIndicators = true;
        int preparedCount = -1;
        request.prepared = [&](const AnalysisResult& r) { preparedCount = r.listing.Count(); };
        DupDetector* made = nullptr;
        request.makeDetector = [&] {
            auto d = std::make_unique<DupDetector>(2, false, nullptr);
            made = d.get();
            return d;
        };
        AnalysisResult r;
        for (const std::string& line : c.lines)
            r.listing.Append(line);
        AnalyseListing(request, r);
        const std::string name = c.lines.front();
        EXPECT_EQ(r.stop.reason, c.reason) << name;
        EXPECT_EQ(r.stop.error != nullptr, c.error) << name;
        EXPECT_EQ(made != nullptr, c.madeDetector) << name;
        EXPECT_EQ(r.detector.get(), made) << name;  // handed back
        EXPECT_EQ(preparedCount,
                  c.reason == StopReason::PreparationFailed ? -1 : static_cast<int>(c.lines.size()))
            << name;
        if (c.reason == StopReason::None) {
            EXPECT_EQ(r.matchPairs.size(), 1U);
            EXPECT_TRUE(r.detector->MatchIndicators.has_value());
        }
    }
}

TEST_F(AnalysisTest, IgnoreMarkersWithoutTheirOtherHalfAreNoted) {
    const std::string a =
        Write("a.c", std::string(kCopies) + "// twinscope:ignore-end\n// twinscope:ignore-start\n");
    const std::string b = Write("b.c", "y();\nz();\n");
    AnalysisRequest request;
    request.files = {a, b};
    request.multiFileRun = true;
    request.cloneClasses = true;
    request.ignoreMarkers = true;
    const AnalysisResult r = Analyse(request);
    ASSERT_EQ(r.stop.reason, StopReason::None);
    ASSERT_EQ(r.ignoreNotes.size(), 2U);
    EXPECT_TRUE(r.ignoreNotes[0].unmatchedEnd);
    EXPECT_FALSE(r.ignoreNotes[1].unmatchedEnd);  // left open: ends with a.c
    const RowOrigin end = r.rows[static_cast<std::size_t>(r.ignoreNotes[0].row)];
    const RowOrigin start = r.rows[static_cast<std::size_t>(r.ignoreNotes[1].row)];
    EXPECT_EQ(end.file, 0);
    EXPECT_EQ(end.fileLine, 12);
    EXPECT_EQ(start.fileLine, 13);
}

// A front end's progress sees every file and then every phase in order, and
// a cancel asked at any of those points ends the run there without classes.
TEST_F(AnalysisTest, ProgressStepsInOrderAndCancelEndsTheRunAtEachStep) {
    const std::vector<std::string> files = {Write("a.c", kCopies), Write("b.c", kCopies),
                                            Write("c.c", kCopies)};
    // Files are 0..2, phases 3..5, as one step count.
    auto request = [&files](std::vector<int>& steps, int cancelAt) {
        AnalysisRequest r;
        r.files = files;
        r.multiFileRun = true;
        r.cloneClasses = true;
        r.progress = [&steps](int index, int count) {
            EXPECT_EQ(count, 3);
            steps.push_back(index);
        };
        r.phase = [&steps](AnalysisPhase phase) { steps.push_back(3 + static_cast<int>(phase)); };
        r.cancelled = [&steps, cancelAt] { return static_cast<int>(steps.size()) == cancelAt; };
        return r;
    };
    std::vector<int> steps;
    const AnalysisResult whole = Analyse(request(steps, -1));
    ASSERT_EQ(whole.stop.reason, StopReason::None);
    EXPECT_FALSE(whole.classes.empty());
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int at = 0; at <= 5; ++at) {
        steps.clear();
        const AnalysisResult r = Analyse(request(steps, at));
        EXPECT_EQ(r.stop.reason, StopReason::Cancelled) << at;
        EXPECT_EQ(static_cast<int>(steps.size()), at);
        EXPECT_TRUE(r.classes.empty()) << at;
    }
}

// What a run found, in a form that compares: the match pairs and, per
// class, its length, fingerprint and the places of its copies.
using Found = std::pair<std::vector<MatchPair>,
                        std::vector<std::tuple<int, std::uint64_t, std::vector<int>>>>;

Found FoundBy(const AnalysisResult& r) {
    Found found{r.matchPairs, {}};
    for (const CloneClassPlaces& c : r.classes) {
        std::vector<int> places;
        for (const ClonePlace& p : c.copies)
            places.insert(places.end(), {p.file, p.firstLine, p.lastFile, p.lastLine});
        found.second.emplace_back(c.length, c.fingerprint, std::move(places));
    }
    return found;
}

// The thread count travels with each request: two runs at the same time with
// different counts each keep their own and find what a run alone finds.
TEST_F(AnalysisTest, RunsSideBySideKeepTheirOwnJobsAndFindTheSame) {
    // Long enough for every step to spread over threads (translation pieces,
    // classes, scan groups), with one block copied many times.
    std::mt19937 rng(5);
    std::string block;
    for (int k = 0; k < 12; ++k)
        block += "copied" + std::to_string(k) + " = g(" + std::to_string(k) + ");\n";
    AnalysisRequest request;
    for (const char* name : {"a.c", "b.c", "c.c"}) {
        std::string text;
        for (int line = 0; line < 30000; ++line) {
            text += "v" + std::to_string(rng() % 4000) + " = f(" + std::to_string(rng() % 5) +
                    "); /* note */\n";
            if (line % 1000 == 0)
                text += block;
        }
        request.files.push_back(Write(name, text));
    }
    StartupSettings cRules;
    cRules.blockCommentRules = StringList{"/* */"};
    request.multiFileRun = true;
    request.rules.settings = &cRules;
    request.cloneClasses = true;
    request.jobs = 1;
    const AnalysisResult alone = Analyse(request);
    ASSERT_EQ(alone.stop.reason, StopReason::None);
    ASSERT_GT(alone.matchPairs.size(), 1000u);
    ASSERT_FALSE(alone.classes.empty());
    const Found expected = FoundBy(alone);

    AnalysisResult one;
    AnalysisResult eight;
    {
        AnalysisRequest oneJob = request;
        AnalysisRequest eightJobs = request;
        eightJobs.jobs = 8;
        const std::jthread first([&] { one = Analyse(oneJob); });
        const std::jthread second([&] { eight = Analyse(eightJobs); });
    }
    ASSERT_EQ(one.stop.reason, StopReason::None);
    ASSERT_EQ(eight.stop.reason, StopReason::None);
    EXPECT_EQ(one.detector->Jobs, 1);
    EXPECT_EQ(eight.detector->Jobs, 8);
    EXPECT_TRUE(FoundBy(one) == expected);
    EXPECT_TRUE(FoundBy(eight) == expected);
    EXPECT_TRUE(eight.detector->TranList == alone.detector->TranList);
}

// Files of their own languages, each translated by its lexer, with ignore
// regions: the join, the per-file translation, the entry rows, the markers
// and the classes spread over threads and give what one thread gives.
TEST_F(AnalysisTest, PerFileRunsFindTheSameOnAnyNumberOfThreads) {
    std::mt19937 rng(9);
    std::string block;
    for (int k = 0; k < 8; ++k)
        block += "shared" + std::to_string(k) + " = h(" + std::to_string(k) + ", 1, 2, 3);\n";
    std::vector<std::string> files;
    for (int f = 0; f < 60; ++f) {
        const bool python = f % 5 == 4;
        const std::string comment = python ? "# " : "// ";
        std::string text;
        // Mostly small files, and a few long enough to be lexed in pieces.
        const int lines = f % 20 == 3 ? 40000 : 50 + static_cast<int>(rng() % 400);
        for (int line = 0; line < lines; ++line) {
            text += "v" + std::to_string(rng() % 3000) + " = f(" + std::to_string(rng() % 7) + ")" +
                    (python ? "" : ";") + "  " + comment + "note\n";
            if (line % 97 == 0)
                text += block;
            if (line % 1500 == 700)
                text += comment + "twinscope:ignore-start\n" + block + comment +
                        "twinscope:ignore-end\n";
        }
        if (f == 7)
            text += comment + "twinscope:ignore-end\n";  // one without a start
        files.push_back(Write("f" + std::to_string(f) + (python ? ".py" : ".c"), text));
    }
    AnalysisRequest request = ClassesRequest(files);
    request.minTokens = 10;
    request.ignoreMarkers = true;
    request.jobs = 1;
    const AnalysisResult alone = Analyse(request);
    ASSERT_EQ(alone.stop.reason, StopReason::None);
    ASSERT_GT(alone.classes.size(), 10u);
    ASSERT_GT(alone.ignoreNotes.size(), 0u);
    for (const int jobs : {3, 8}) {
        request.jobs = jobs;
        const AnalysisResult r = Analyse(request);
        ASSERT_EQ(r.stop.reason, StopReason::None);
        EXPECT_TRUE(r.listing == alone.listing) << jobs;
        EXPECT_EQ(r.rows, alone.rows) << jobs;
        EXPECT_TRUE(r.detector->TranList == alone.detector->TranList) << jobs;
        EXPECT_EQ(r.tranRows, alone.tranRows) << jobs;
        EXPECT_TRUE(FoundBy(r) == FoundBy(alone)) << jobs;
        ASSERT_EQ(r.ignoreNotes.size(), alone.ignoreNotes.size()) << jobs;
        for (std::size_t k = 0; k < r.ignoreNotes.size(); ++k)
            EXPECT_EQ(r.ignoreNotes[k].row, alone.ignoreNotes[k].row) << jobs;
    }
}

}  // namespace
}  // namespace twinscope
