// What twinscope-cli writes to stdout: the match lines as text, or JSON.
#pragma once

#include <string>
#include <vector>

#include "Analysis.h"

namespace twinscope::cli {

// One match line per line, "\n" after each, exactly as the list holds them.
std::string TextOutput(const AnalysisResult& result);

// Where one copy of a duplicate lies.
struct CopyPlace {
    std::string file;      // file of the copy's first line
    long long first = 0;   // listing line number where it begins (X or Y)
    long long last = 0;    // listing line number of its last line (RunEndLineNo)
    int fileFirst = 0;     // physical line of the first line in file
    std::string lastFile;  // file of the last line (differs only across a header)
    int fileLast = 0;      // physical line of the last line in lastFile
};
CopyPlace PlaceOfCopy(const AnalysisResult& result, int length, const std::string& startField);

// The JSON object described in the README ("JSON output").
std::string JsonOutput(const AnalysisResult& result, const std::vector<std::string>& inputs,
                       int threshold);

// A JSON string literal; bytes that are not valid UTF-8 are written as the
// code points U+0080..U+00FF of the same value.
std::string JsonString(std::string_view bytes);

}  // namespace twinscope::cli
