// What twinscope-cli writes to stdout: the match lines as text, or JSON.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ListingRows.h"
#include "cli/Analysis.h"

namespace twinscope::cli {

// Collects output and hands it on in large pieces, so that millions of
// match lines reach stdout without a second copy of them in memory.
class OutputSink {
public:
    explicit OutputSink(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
    ~OutputSink() { Flush(); }
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    void Put(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kChunk)
            Flush();
    }
    void Flush() {
        if (!buffer_.empty())
            write_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    std::function<void(std::string_view)> write_;
    std::string buffer_;
};

// One match line per line, "\n" after each, exactly as the list holds them.
void MatchesOutput(const AnalysisResult& result, OutputSink& sink);

// What the JSON says of the run besides the analysis.
struct RunInfo {
    std::vector<std::string> inputs;  // the PATH arguments as given
    int threshold = 0;
    std::vector<std::string> fileRules;  // per file: the rule set it got
    bool baselineUsed = false;           // classes say whether they are new
    bool shape = false;                  // copies say whether they were renamed
};

// Where one copy of a duplicate lies.
struct CopyPlace {
    int file = -1;        // index into files of the copy's first line; -1 when unknown
    long long first = 0;  // listing line number where it begins (X or Y)
    long long last = 0;   // listing line number of its last line (RunEndLineNo); -1 when none
    int fileFirst = 0;    // physical line of the first line in its file
    int lastFile = -1;    // file of the last line (differs only across a header)
    int fileLast = 0;     // physical line of the last line in lastFile
};
// Finds copies in the listing. Built once per output: the leading numbers
// of the listing's rows and of the translated lines sit in two arrays, so
// that millions of lookups stay in cache instead of reading scattered lines.
class CopyLocator {
public:
    explicit CopyLocator(const AnalysisResult& result);
    CopyPlace Place(int length, const std::string& startField) const;

private:
    // The value of RunEndLineNo(length, start) on the detector, -1 for "".
    long long RunEnd(int length, long long start) const;
    const AnalysisResult& result_;
    ListingRowIndex rows_;                // the listing's rows by line number
    std::vector<long long> tranNumbers_;  // per translated line
};

// The JSON object described in the README ("JSON output").
void JsonOutput(const AnalysisResult& result, const RunInfo& run, OutputSink& sink);

// A JSON string literal; bytes that are not valid UTF-8 are written as the
// code points U+0080..U+00FF of the same value.
std::string JsonString(std::string_view bytes);

}  // namespace twinscope::cli
