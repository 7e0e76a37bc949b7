// One analysis of twinscope-cli, the same steps as the window's run: read,
// prepare the listing, check the line step, translate, scan, list matches.
// The checks that the window passes over in silence fail here, because a
// CI job must never read "not analysed" as "no duplicates".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Clones.h"
#include "app/core/MultiFile.h"
#include "app/core/Settings.h"
#include "engine/DupDetector.h"
#include "engine/LexedTranslation.h"
#include "engine/Shape.h"
#include "engine/StringList.h"

namespace twinscope::cli {

// The comment rules one file gets when files are translated one by one.
struct FileRules {
    const StartupSettings* rules = nullptr;  // mode and rule lists; nullptr: none
    std::string name;                        // as outputs name them: "c-like", "none", ...
    // The lexer that finds the comments in place of the block and appended
    // rules (the whole-line rules still apply); nullopt: the rules' markers.
    std::optional<ShapeSyntax> lexer;
};

struct AnalysisInput {
    std::vector<std::string> files;
    bool multiFileRun = false;  // several paths or a directory: join with headers
    int threshold = 5;
    // One rule set over the whole listing, as the window translates it (a
    // block comment left open at the end of a file goes on into the next).
    const StartupSettings* settings = nullptr;  // mode and rule lists; outlives the result
    // Else, with perFile, each file is translated with its own rules, so a
    // comment left open ends with its file.
    bool perFile = false;
    std::vector<FileRules> fileRules;              // one per file
    bool matchLines = true;                        // the window's match lines (the pair scan)
    bool cloneClasses = false;                     // the clone classes with their places
    bool ignoreMarkers = false;                    // lines between ignore markers join no copy
    int jobs = 1;                                  // threads for translating files one by one
    bool shape = false;                            // class lines by their shapes (renamed copies)
    int minTokens = 0;                             // a class needs this many tokens per copy
    JoinProgress progress;                         // while files are read (multi-file)
    std::function<void(const std::string&)> warn;  // one line, without its line end
};

struct AnalysisResult {
    StringList listing;           // prepared
    std::vector<RowOrigin> rows;  // per listing row: file index and physical line
    StringList fileList;          // multi-file: names with header rows
    std::vector<std::string> files;
    bool multiFileRun = false;
    bool multiFile = false;  // two or more files contributed
    int textColumn = 0;
    int lineStep = 0;
    bool noExecutableLines = false;  // the translated list came out empty
    std::unique_ptr<DupDetector> detector;
    // The window's match lines as TranList indexes (MatchLineWriter writes them).
    std::vector<MatchPair> matchPairs;
    std::vector<int> tranRows;  // listing row of each TranList entry
    LexedEntries lexed;         // per TranList entry: what a comment lexer saw (per file)
    std::vector<CloneClassPlaces> classes;
    CloneFigures figures;
};

// Raises CliError with a message naming the file(s) concerned.
AnalysisResult Analyse(const AnalysisInput& input);

// How messages name the listing: the file (also the only one of a
// multi-file run), or the one contributing file of a multi-file run, or
// "the N files".
std::string ListingSubject(const AnalysisResult& result);

}  // namespace twinscope::cli
