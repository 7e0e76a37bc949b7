// The index against the full run: after every edit of a seeded random
// sequence, its result equals Analyse's over the same contents.
#include "core/WorkspaceIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/RuleChoice.h"
#include "engine/EngineJobs.h"

namespace twinscope {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// Lines that exercise what translation keeps per file: comments left open,
// markers inside literals, ignore regions, leading white space and digits,
// blank lines, names that shape mode renames.
const std::vector<std::string> kPool = {
    "int total{n} = count({m}) + {m};",
    "    value{m} = compute(value{n}, {m});",
    "    return {n};",
    "}",
    "{",
    "/* a comment that stays open",
    "   still open */ int after{n};",
    "// a line comment {n}",
    "    x = \"http://host/{m}\"; /* closed */",
    "# hash comment {m}",
    "    // twinscope:ignore-start",
    "    // twinscope:ignore-end",
    "42 starts with a number {n}",
    "\t\tindented{m}(a, b);",
    "",
    "   ",
    "def function{n}(a, b):",
    "    print('/* not a comment */', {m})",
    "for (int i = 0; i < {n}; ++i) { sum += i; }",
    "if (a{m} > b{n}) {",
};

// Puts random numbers in place of the markers: 0 to 39 for {n} and 0 to 2 for {m}. The small
// ranges make equal lines turn up often, which the clone search needs to find anything, while
// still leaving lines that differ only in a number.
std::string Fill(std::string line, std::mt19937& rng) {
    for (const std::string key : {"{n}", "{m}"}) {
        // Searches from the start again after each replacement and draws a new number each time.
        // It ends because the inserted digits never contain a marker.
        for (std::size_t at; (at = line.find(key)) != std::string::npos;)
            line.replace(at, key.size(), std::to_string(rng() % (key == "{n}" ? 40 : 3)));
    }
    return line;
}

// Each line gets its own line feed, the last one too, and no lines at all give an empty text.
std::string Text(const Lines& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// A folder of files that changes at random but repeatably, since the seed decides every draw.
// files_ holds the contents that count. For each name in it, the overlay entry, or the file on
// disk when there is no entry, must hold the same text, and Publish and Add keep it so. Because
// both the index and the full run read through the overlay, a break of this rule would not fail a
// comparison but would weaken what the edits test.
class Workspace {
public:
    Workspace(std::uint32_t seed, const std::string& tag)
        : rng_(seed),
          root_(fs::temp_directory_path() /
                ("twinscope-index-" + tag + "-" + std::to_string(::getpid()))) {
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The endings differ so that files of several languages, and one with an unknown ending,
        // stand in the same run.
        for (const char* name : {"a.c", "b.cpp", "c.py", "d.txt", "e.h", "f.unknown", "g.c"})
            Add(name, false);
        // Old enough that the index trusts what it read of them.
        for (const auto& [name, lines] : files_)
            fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ~Workspace() { fs::remove_all(root_); }

    // The names come in the sorted order of the map, so an added file can land between others and
    // shift the position of those after it.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, lines] : files_)
            names.push_back(name);
        return names;
    }
    const ContentOverlay& Overlay() const { return overlay_; }

    // One random edit; returns what it did, for the failure message.
    std::string Edit() {
        // A copy of the names, so that the chosen name outlives the removal of its entry from
        // files_.
        const auto names = Names();
        const std::string name = names[rng_() % names.size()];
        Lines& lines = files_[name];
        // Of ten values, 0 to 2 insert a line, 3 and 4 delete one, 5 and 6 paste a block, 7
        // undoes, 8 removes a file and 9 adds one. A choice that cannot be carried out falls
        // through: a delete in an empty file becomes a paste, while an undo with nothing saved, or
        // a removal with two files or fewer left, becomes an add.
        const int kind = static_cast<int>(rng_() % 10);
        std::string what;
        if (kind <= 2) {
            // Saved before the change, so that an undo brings back the lines as they stood.
            Save(name, lines);
            // The size plus 1 allows a place after the last line, and keeps the divisor above 0
            // for an empty file.
            lines.insert(lines.begin() + static_cast<long>(rng_() % (lines.size() + 1)),
                         Fill(kPool[rng_() % kPool.size()], rng_));
            what = "insert";
        } else if (kind <= 4 && !lines.empty()) {
            Save(name, lines);
            lines.erase(lines.begin() + static_cast<long>(rng_() % lines.size()));
            what = "delete";
        } else if (kind <= 6) {
            // The source may be the very file that is pasted into.
            const Lines& from = files_[names[rng_() % names.size()]];
            if (from.empty())
                return "nothing";
            // Dividing by the size is why an empty source has returned above. The block has 3 to
            // 14 lines, cut at the end of the file: with 20 lines and a start at 17, at most 3
            // remain. Uncut blocks reach the threshold of 3 that the test uses, so pastes make
            // clones.
            const std::size_t begin = rng_() % from.size();
            const std::size_t end = std::min(from.size(), begin + 3 + rng_() % 12);
            // Copied out first, because inserting a vector's own range into itself is not allowed
            // and the insertion would invalidate the iterators.
            const Lines block(from.begin() + static_cast<long>(begin),
                              from.begin() + static_cast<long>(end));
            Save(name, lines);
            lines.insert(lines.begin() + static_cast<long>(rng_() % (lines.size() + 1)),
                         block.begin(), block.end());
            what = "paste";
        } else if (kind == 7 && !undo_.empty()) {
            // Takes a copy of the entry, since pop_back destroys the original. The entry is used
            // up even when its file has been removed meanwhile, and the undo itself is not saved,
            // so there is no redo.
            const auto [undoName, undoLines] = undo_.back();
            undo_.pop_back();
            if (files_.contains(undoName)) {
                files_[undoName] = undoLines;
                Publish(undoName);
            }
            return "undo " + undoName;
        } else if (kind == 8 && names.size() > 2) {
            // The name has to leave all three places. An entry left in files_ would still be
            // listed in the next request, and one left in the overlay would keep the removed
            // contents.
            files_.erase(name);
            overlay_.erase(name);
            fs::remove(name);
            return "remove " + name;
        } else {
            // The counter only grows, so a new file never takes the name of an earlier one, even
            // of one that has been removed.
            return "add " + Add("new" + std::to_string(added_++) + ".c", true);
        }
        Publish(name);
        return what + " " + name;
    }

private:
    // Writes 5 to 34 random lines to disk, and for an added file also puts them in the overlay, as
    // for a document that is open when it appears.
    std::string Add(const std::string& leaf, bool inOverlay) {
        const std::string name = (root_ / leaf).string();
        Lines lines;
        const std::size_t count = 5 + rng_() % 30;
        for (std::size_t k = 0; k < count; ++k)
            lines.push_back(Fill(kPool[rng_() % kPool.size()], rng_));
        files_[name] = lines;
        std::ofstream(name) << Text(lines);
        if (inOverlay)
            overlay_[name] = Text(lines);
        return name;
    }
    void Save(const std::string& name, const Lines& lines) { undo_.emplace_back(name, lines); }
    // An open document's change, or a save to disk.
    void Publish(const std::string& name) {
        // One edit in three is saved: the overlay entry goes and the disk holds the new text.
        // Otherwise only the overlay changes and the file on disk stays out of date, so a run that
        // preferred the disk would see old contents.
        if (rng_() % 3 == 0) {
            overlay_.erase(name);
            std::ofstream(name, std::ios::trunc) << Text(files_[name]);
        } else {
            overlay_[name] = Text(files_[name]);
        }
    }

    std::mt19937 rng_;
    fs::path root_;
    std::map<std::string, Lines> files_;
    ContentOverlay overlay_;
    std::vector<std::pair<std::string, Lines>> undo_;
    int added_ = 0;
};

// Classes and copies are compared position by position, so their order is part of the result. The
// size checks are ASSERTs because the loops index both sides. They leave only this function, so
// callers have to ask HasFatalFailure.
void ExpectSameClasses(const std::vector<CloneClassPlaces>& index,
                       const std::vector<CloneClassPlaces>& full, bool renamings) {
    ASSERT_EQ(index.size(), full.size());
    for (std::size_t c = 0; c < full.size(); ++c) {
        const CloneClassPlaces& a = index[c];
        const CloneClassPlaces& b = full[c];
        EXPECT_EQ(a.length, b.length) << "class " << c;
        EXPECT_EQ(a.fingerprint, b.fingerprint) << "class " << c;
        EXPECT_EQ(a.tokens, b.tokens) << "class " << c;
        ASSERT_EQ(a.copies.size(), b.copies.size()) << "class " << c;
        for (std::size_t k = 0; k < a.copies.size(); ++k) {
            const ClonePlace& p = a.copies[k];
            const ClonePlace& q = b.copies[k];
            EXPECT_EQ(
                std::tie(p.file, p.firstLine, p.lastFile, p.lastLine, p.firstEntry, p.overlaps),
                std::tie(q.file, q.firstLine, q.lastFile, q.lastLine, q.firstEntry, q.overlaps))
                << "class " << c << " copy " << k;
            if (renamings) {
                EXPECT_EQ(p.identical, q.identical) << "class " << c << " copy " << k;
                EXPECT_EQ(p.renamings, q.renamings) << "class " << c << " copy " << k;
            } else {
                // An index that does not describe renamings must leave these fields neutral,
                // whatever the full run says about the copy.
                EXPECT_TRUE(p.identical && p.renamings.empty());
            }
        }
    }
}

// Equal classes in a exactly where equal classes in b.
void ExpectSamePartition(const std::vector<int>& a, const std::vector<int>& b) {
    // The class numbers themselves may differ. Each map keeps the first partner seen for a number,
    // and a later different partner fails. {5, 5, 7} matches {1, 1, 2}. {5, 5} against {1, 2}
    // fails in aToB, and {5, 7} against {1, 1} fails only in bToA, which is why both directions
    // are needed.
    ASSERT_EQ(a.size(), b.size());
    std::map<int, int> aToB;
    std::map<int, int> bToA;
    for (std::size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(aToB.try_emplace(a[k], b[k]).first->second, b[k]) << "line " << k;
        ASSERT_EQ(bToA.try_emplace(b[k], a[k]).first->second, a[k]) << "line " << k;
    }
}

// entries: the index gives the TranList (WorkspaceIndex::Detail::Full);
// renamings: it describes the renamed copies (Full, PlacesAndRenamings).
void ExpectSameResult(const AnalysisResult& index, const AnalysisResult& full, bool entries,
                      bool renamings) {
    // Checked first and fatally: when the two runs stopped for different reasons, the differences
    // that follow would only be noise.
    ASSERT_EQ(index.stop.reason, full.stop.reason);
    EXPECT_EQ(index.files, full.files);
    EXPECT_EQ(index.rows, full.rows);
    EXPECT_EQ(index.fileList.Entries().size(), full.fileList.Entries().size());
    for (std::size_t k = 0; k < full.fileList.Entries().size(); ++k)
        EXPECT_EQ(index.fileList.Entries()[k], full.fileList.Entries()[k]);
    EXPECT_EQ(index.multiFile, full.multiFile);
    EXPECT_EQ(index.textColumn, full.textColumn);
    EXPECT_EQ(index.lineStep, full.lineStep);
    ASSERT_EQ(index.ignoreNotes.size(), full.ignoreNotes.size());
    for (std::size_t k = 0; k < full.ignoreNotes.size(); ++k) {
        EXPECT_EQ(index.ignoreNotes[k].row, full.ignoreNotes[k].row);
        EXPECT_EQ(index.ignoreNotes[k].unmatchedEnd, full.ignoreNotes[k].unmatchedEnd);
    }
    // A run that stopped early is compared only up to here. What follows reads the detector and
    // the classes of a finished run.
    if (full.stop.reason != StopReason::None)
        return;
    EXPECT_EQ(index.tranRows, full.tranRows);
    ASSERT_TRUE(index.detector && full.detector);
    EXPECT_EQ(index.detector->LineCount, full.detector->LineCount);
    if (entries) {
        // The loop reads both lists by the same position, so a difference in length has to end the
        // comparison.
        ASSERT_EQ(index.detector->TranList.Count(), full.detector->TranList.Count());
        for (int k = 0; k < full.detector->TranList.Count(); ++k)
            ASSERT_EQ(index.detector->TranList.Get(k), full.detector->TranList.Get(k)) << k;
    }
    // Numbered apart, but equal for the same lines.
    ASSERT_TRUE(index.detector->LineClass && full.detector->LineClass);
    ExpectSamePartition(*index.detector->LineClass, *full.detector->LineClass);
    EXPECT_EQ(index.detector->TextStart, full.detector->TextStart);
    EXPECT_EQ(index.figures.executableLines, full.figures.executableLines);
    EXPECT_EQ(index.figures.duplicatedLines, full.figures.duplicatedLines);
    ExpectSameClasses(index.classes, full.classes, renamings);
}

struct Mode {
    const char* name;
    bool shape;
    int minTokens;
    int jobs;
};

// GoogleTest finds this function by its name and prints the mode's name with a failure, in place
// of the bytes of the struct.
void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

class WorkspaceIndexTest : public ::testing::TestWithParam<Mode> {};

TEST_P(WorkspaceIndexTest, EveryEditGivesTheFullRunsResult) {
    const Mode mode = GetParam();
    // Each seed starts with a new workspace and new indexes, but within a seed the three indexes
    // live through all 60 steps. What they keep from one step to the next is what the test is
    // about, so an error in an early update can show up several edits later.
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        Workspace workspace(seed, mode.name);
        WorkspaceIndex index;
        WorkspaceIndex lean(WorkspaceIndex::Detail::Places);
        WorkspaceIndex named(WorkspaceIndex::Detail::PlacesAndRenamings);
        int indexed = 0;
        int regrouped = 0;
        for (int step = 0; step < 60; ++step) {
            // Step 0 analyses the untouched workspace, which gives the indexes something to update
            // from.
            const std::string edit = step == 0 ? "none" : workspace.Edit();
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " +
                         edit);
            // Built anew for each step, because an edit may have added or removed files.
            AnalysisRequest request = ClassesRequest(workspace.Names());
            request.threshold = 3;
            request.ignoreMarkers = true;
            request.shape = mode.shape;
            request.minTokens = mode.minTokens;
            request.jobs = mode.jobs;
            request.overlay = &workspace.Overlay();
            const AnalysisResult fromIndex = index.Analyse(request);
            // LastRun tells how the latest Analyse call went, so it is read before that index runs
            // again.
            indexed += index.LastRun().indexed ? 1 : 0;
            regrouped += index.LastRun().regrouped ? 1 : 0;
            // The full run starts from nothing and is the yardstick for all three indexes. The
            // flags below leave out what an index of lower detail does not deliver: the entries
            // for both, and the renamings for lean.
            const AnalysisResult full = Analyse(request);
            ExpectSameResult(fromIndex, full, true, true);
            ExpectSameResult(lean.Analyse(request), full, false, false);
            ExpectSameResult(named.Analyse(request), full, false, true);
            // A failed ASSERT in a helper leaves only the helper. Going on would pile up later
            // failures on the same damaged state.
            if (HasFatalFailure())
                return;
        }
        // The sequences are meant to test the index, not the fallback.
        EXPECT_GT(indexed, 30) << "seed " << seed;
        // More than a third of the runs must take the regrouping path. The results would match
        // just as well if each change were grouped from the start, so only this count shows that
        // the path was used.
        EXPECT_GT(regrouped, 20) << "seed " << seed;
    }
}

// The changes whose classes the regrouping must get right, each from one
// workspace of three copies of a block, one of them in the file that changes.
TEST(WorkspaceIndexRegroupingTest, ClassesThatTheChangedFileTakesPartInOrNot) {
    const Lines block = {"alpha = one(1);", "beta = two(alpha);", "gamma = three(beta);",
                         "delta = four(gamma);", "epsilon = five(delta);"};
    // Surrounds the block with lines that carry the file's tag and so occur in no other file. The
    // block's edges are then the clone's edges, and nothing else can match.
    auto around = [&](const std::string& tag, const Lines& middle) {
        Lines lines = {"unique_" + tag + "_a();", "unique_" + tag + "_b();"};
        lines.insert(lines.end(), middle.begin(), middle.end());
        lines.push_back("unique_" + tag + "_c();");
        return Text(lines);
    };
    Lines cut = block;
    // Without its third line the block leaves two runs of 2 lines. Both are below the threshold of
    // 3, so this file drops out of the class while the other two stay.
    cut.erase(cut.begin() + 2);
    Lines longer = block;
    // The added line occurs in this file only, so the shared part remains the five lines of the
    // block.
    longer.push_back("zeta = six(epsilon);");
    const struct {
        const char* change;
        Lines after;
    } cases[] = {
        {"a line of the copy deleted", cut},
        {"the copy deleted", {}},
        {"the copy grown by a line", longer},
        {"a second copy pasted",
         [&] {
             // The separating line keeps the two pasted copies apart, so the changed file takes
             // part twice.
             Lines two = block;
             two.push_back("between();");
             two.insert(two.end(), block.begin(), block.end());
             return two;
         }()},
    };
    const fs::path root =
        fs::temp_directory_path() / ("twinscope-regroup-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::vector<std::string> files = {(root / "a.c").string(), (root / "b.c").string(),
                                            (root / "f.c").string()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // The contents come from the overlay alone. These files are never written to disk.
        ContentOverlay overlay = {{files[0], around("a", block)},
                                  {files[1], around("b", block)},
                                  {files[2], around("f", block)}};
        AnalysisRequest request = ClassesRequest(files);
        request.threshold = 3;
        request.overlay = &overlay;
        WorkspaceIndex index;
        const AnalysisResult before = index.Analyse(request);
        // Makes sure of the starting point: one class with a copy in each file. Without it a case
        // could pass with no class there to regroup.
        ASSERT_EQ(before.classes.size(), 1u);
        ASSERT_EQ(before.classes.front().copies.size(), 3u);
        // The request holds a pointer to this overlay, so the same request sees the new text on
        // its next run.
        overlay[files[2]] = around("f", c.after);
        const AnalysisResult after = index.Analyse(request);
        // Without this check a silent return to full grouping would pass, since its result is the
        // same.
        EXPECT_TRUE(index.LastRun().regrouped);
        ExpectSameResult(after, Analyse(request), true, true);
    }
    fs::remove_all(root);
}

// Import lines join no copy in the index either, and --keep-imports, which
// changes no file's translation, still gives the full run's classes.
TEST(WorkspaceIndexImportsTest, ImportLinesAreLeftOutAsInTheFullRun) {
    const fs::path root =
        fs::temp_directory_path() / ("twinscope-imports-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // Four equal lines are enough to pass the threshold of 3, so these lines form a class as soon
    // as imports are kept.
    const std::string imports = "#include <a.h>\n#include <b.h>\n#include <c.h>\n#include <d.h>\n";
    const std::vector<std::string> files = {(root / "a.c").string(), (root / "b.c").string()};
    ContentOverlay overlay = {{files[0], imports + "one();\n"}, {files[1], imports + "two();\n"}};
    WorkspaceIndex index;
    // One index serves all three rounds. Switching the option on and back off shows that nothing
    // grouped under one setting is carried over into the next, although no file has changed.
    for (const bool keep : {false, true, false}) {
        SCOPED_TRACE(keep ? "kept" : "left out");
        AnalysisRequest request = ClassesRequest(files);
        request.threshold = 3;
        request.overlay = &overlay;
        request.keepImports = keep;
        const AnalysisResult full = Analyse(request);
        // Checks the full run itself, so that the comparison below is not between two results that
        // are wrong in the same way.
        EXPECT_EQ(full.classes.size(), keep ? 1u : 0u);
        ExpectSameResult(index.Analyse(request), full, true, true);
    }
    fs::remove_all(root);
}

// A file on disk that the index has read long enough after its last change
// is taken as unchanged while its size, times and inode stay; a rewrite of
// the same size still shows.
TEST(WorkspaceIndexDiskTest, ARewriteOfAFileItTrustsIsRead) {
    const fs::path root =
        fs::temp_directory_path() / ("twinscope-disk-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // The four shared lines make one class at the threshold of 3. The line in front differs
    // between the files and stays outside.
    const std::string block = "one(1);\ntwo(2);\nthree(3);\nfour(4);\n";
    const std::vector<std::string> files = {(root / "a.c").string(), (root / "b.c").string()};
    std::ofstream(files[0]) << "a();\n" << block;
    std::ofstream(files[1]) << "b();\n" << block;
    // Older than the window in which a file may change again unseen.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    AnalysisRequest request = ClassesRequest(files);
    request.threshold = 3;
    WorkspaceIndex index;
    ASSERT_EQ(index.Analyse(request).classes.size(), 1u);
    ASSERT_EQ(index.Analyse(request).classes.size(), 1u);
    // The second run must take both files from what the index kept. If it translated them again,
    // the rewrite below would be noticed anyway and would prove nothing.
    EXPECT_EQ(index.LastRun().filesTranslated, 0);
    std::string changed = block;
    // "one(1);" and its line feed fill positions 0 to 7, so position 8 is the t of "two". The
    // lines still shared are one before the change and two after it.
    changed[8] = 'x';  // "xwo(2);": the same size, and no run of three lines left
    std::ofstream(files[1], std::ios::trunc) << "b();\n" << changed;
    const AnalysisResult after = index.Analyse(request);
    // Only the rewritten file is translated again, and the other one is still taken as unchanged.
    EXPECT_EQ(index.LastRun().filesTranslated, 1);
    ExpectSameResult(after, Analyse(request), true, true);
    EXPECT_TRUE(after.classes.empty());
    fs::remove_all(root);
}

// A run cancelled at any of the points where it asks, on a fresh index or
// after a change, leaves the index such that the next runs give the full
// run's result. Progress counts the files in order, the phases come in
// order, and all of it is asked on the calling thread.
TEST(WorkspaceIndexCancelTest, ARunCancelledAtEachPointLeavesTheIndexWhole) {
    for (const int jobs : {1, 4}) {
        // A warm round cancels a run that updates an index already filled, and a fresh one cancels
        // the first filling.
        for (const bool warm : {false, true}) {
            Workspace workspace(1, "cancel" + std::to_string(jobs) + (warm ? "w" : "f"));
            // Called anew for each run, because the edits change the list of files. The cancelling
            // callbacks are set on a separate copy, so the runs that check the index afterwards
            // cannot be cancelled.
            auto requestOf = [&] {
                AnalysisRequest request = ClassesRequest(workspace.Names());
                request.threshold = 3;
                request.ignoreMarkers = true;
                request.shape = true;
                request.minTokens = 8;
                request.jobs = jobs;
                request.overlay = &workspace.Overlay();
                return request;
            };
            // Moves the cancelled question one further each round: the first, the second and so
            // on. The loop has no upper limit and ends when a run asks fewer than "at" questions,
            // as it has then gone through without being cancelled.
            for (int at = 1;; ++at) {
                SCOPED_TRACE("jobs " + std::to_string(jobs) + (warm ? " warm" : " fresh") +
                             ", cancelled at question " + std::to_string(at));
                // Each round has its own index, while the workspace lives on and collects the
                // edits of earlier rounds.
                WorkspaceIndex index;
                if (warm) {
                    ASSERT_EQ(index.Analyse(requestOf()).stop.reason, StopReason::None);
                    workspace.Edit();
                }
                AnalysisRequest request = requestOf();
                const auto caller = std::this_thread::get_id();
                bool elsewhere = false;
                int asked = 0;
                std::vector<int> progress;
                std::vector<AnalysisPhase> phases;
                request.cancelled = [&] {
                    elsewhere = elsewhere || std::this_thread::get_id() != caller;
                    // Says yes exactly once. A later question would get a no, so the run has to
                    // remember the answer and not rely on hearing it again.
                    return ++asked == at;
                };
                request.progress = [&](int file, int count) {
                    elsewhere = elsewhere || std::this_thread::get_id() != caller;
                    EXPECT_EQ(count, static_cast<int>(request.files.size()));
                    progress.push_back(file);
                };
                request.phase = [&](AnalysisPhase phase) {
                    elsewhere = elsewhere || std::this_thread::get_id() != caller;
                    phases.push_back(phase);
                };
                const AnalysisResult first = index.Analyse(request);
                EXPECT_FALSE(elsewhere);
                for (std::size_t k = 0; k < progress.size(); ++k)
                    ASSERT_EQ(progress[k], static_cast<int>(k));
                // A cancelled run may have reported only some of the phases, so what it did report
                // must be a beginning of this list. The length is checked first because std::equal
                // reads as many elements of the list as there are reported phases.
                const std::vector<AnalysisPhase> all = {
                    AnalysisPhase::Prepare, AnalysisPhase::Translate, AnalysisPhase::Match};
                ASSERT_LE(phases.size(), all.size());
                EXPECT_TRUE(std::equal(phases.begin(), phases.end(), all.begin()));
                if (asked < at) {
                    // No question left to cancel at: the run went to its end.
                    EXPECT_TRUE(index.LastRun().indexed);
                    // A run that was not cancelled reports each file once, where a cancelled one
                    // may stop short.
                    EXPECT_EQ(progress.size(), request.files.size());
                    EXPECT_EQ(phases, all);
                    ExpectSameResult(first, Analyse(requestOf()), true, true);
                    // One thread asks before each file and step.
                    if (jobs == 1) {
                        EXPECT_GT(at, 2 * static_cast<int>(request.files.size()) + 3);
                    }
                    break;
                }
                ASSERT_EQ(first.stop.reason, StopReason::Cancelled);
                // Even a cancelled result names the files that were asked for.
                EXPECT_EQ(first.files, request.files);
                // The same index runs again over unchanged contents, so whatever the cancelled run
                // left half done would show here.
                ExpectSameResult(index.Analyse(requestOf()), Analyse(requestOf()), true, true);
                // The regrouping after a change, from the run after the cancelled one.
                workspace.Edit();
                ExpectSameResult(index.Analyse(requestOf()), Analyse(requestOf()), true, true);
                // Leaves all the loops, since ASSERTs failing inside ExpectSameResult do not end
                // this test by themselves.
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Covers plain, token-limited and shape runs, the plain and shape ones with one job and with four.
// The names become part of the test names, which GoogleTest limits to letters, digits and
// underscores, and also part of the workspace's folder name.
INSTANTIATE_TEST_SUITE_P(Modes, WorkspaceIndexTest,
                         ::testing::Values(Mode{"plain1", false, 0, 1}, Mode{"plain4", false, 0, 4},
                                           Mode{"tokens1", false, 8, 1}, Mode{"shape1", true, 8, 1},
                                           Mode{"shape4", true, 8, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twinscope
