// What twinscope-cli writes to stdout: the match lines as text, or JSON.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Analysis.h"
#include "core/ListingRows.h"
#include "engine/DupDetector.h"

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
        if (text.size() >= kDirect) {
            // Large already: copying it into the buffer would gain nothing.
            Flush();
            write_(text);
            return;
        }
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
    static constexpr std::size_t kDirect = 1 << 16;
    std::function<void(std::string_view)> write_;
    std::string buffer_;
};

// One match line per line, "\n" after each, the lines FillMatchList gives.
void MatchesOutput(const AnalysisResult& result, OutputSink& sink);

// What the JSON says of the run besides the analysis.
struct RunInfo {
    std::vector<std::string> inputs;         // the PATH arguments as given
    std::vector<std::string> binarySkipped;  // files left out as binary
    int threshold = 0;
    std::vector<std::string> fileRules;  // per file: the rule set it got
    bool baselineUsed = false;           // classes say whether they are new
    bool shape = false;                  // copies say whether they were renamed
    bool withPairs = false;              // JSON also holds the match pairs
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
// Finds copies in the listing from the TranList entries they begin at, the
// places that the fields of their match lines name. Each entry's listing
// row is known, so that millions of lookups need no search.
class CopyLocator {
public:
    // fields: the match lines' writer of result's detector.
    CopyLocator(const AnalysisResult& result, const MatchLineWriter& fields);
    // The copy of length lines that begins at TranList entry entry.
    CopyPlace Place(int length, int entry) const;

private:
    // The value of RunEndLineNo(length, start) on the detector, -1 for "";
    // entry is the TranList entry likely to carry start.
    long long RunEnd(int length, long long start, int entry) const;
    const AnalysisResult& result_;
    const MatchLineWriter& fields_;
    std::vector<int> madeRows_;  // TranListRows when the result holds none
    EntryRowIndex rows_;
};

// The JSON object described in the README ("JSON output").
void JsonOutput(const AnalysisResult& result, const RunInfo& run, OutputSink& sink);

// A JSON string literal; bytes that are not valid UTF-8 are written as the
// code points U+0080..U+00FF of the same value.
std::string JsonString(std::string_view bytes);
// The same literal appended to out.
void AppendJsonString(std::string& out, std::string_view bytes);

// Length of the valid UTF-8 sequence at bytes[i], 0 when there is none.
std::size_t Utf8Length(std::string_view bytes, std::size_t i);

}  // namespace twinscope::cli
