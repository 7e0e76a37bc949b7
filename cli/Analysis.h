// One analysis of twinscope-cli, the same steps as the window's run: read,
// prepare the listing, check the line step, translate, scan, list matches.
// The checks that the window passes over in silence fail here, because a
// CI job must never read "not analysed" as "no duplicates".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DupDetector.h"
#include "MultiFile.h"
#include "Settings.h"
#include "StringList.h"

namespace twinscope::cli {

struct AnalysisInput {
    std::vector<std::string> files;
    bool multiFileRun = false;  // several paths or a directory: join with headers
    int threshold = 5;
    const StartupSettings* settings = nullptr;  // mode and rule lists; outlives the result
    JoinProgress progress;                      // while files are read (multi-file)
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
    std::vector<std::string> matchLines;
};

// Raises CliError with a message naming the file(s) concerned.
AnalysisResult Analyse(const AnalysisInput& input);

// How messages name the listing: the file, or the one contributing file of
// a multi-file run, or "the N files".
std::string ListingSubject(const AnalysisResult& result);

}  // namespace twinscope::cli
