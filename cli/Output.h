// What twinscope-cli writes to stdout: the match lines as text, or JSON.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Analysis.h"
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
    // Left out by the walk: links to files outside the tree; devices, FIFOs,
    // sockets and files of /proc and /sys.
    std::vector<std::string> linksOutside;
    std::vector<std::string> specialSkipped;
    int threshold = 0;
    std::vector<std::string> fileRules;  // per file: the rule set it got
    bool baselineUsed = false;           // classes say whether they are new
    bool shape = false;                  // copies say whether they were renamed
    bool withPairs = false;              // JSON also holds the match pairs
    bool tokens = false;                 // --tokens: lengths count tokens, places have columns
};

// The JSON object described in the README ("JSON output").
void JsonOutput(const AnalysisResult& result, const RunInfo& run, OutputSink& sink);

// A JSON string literal; bytes that are not valid UTF-8 are written as the
// code points U+0080..U+00FF of the same value.
std::string JsonString(std::string_view bytes);
// The same literal appended to out.
void AppendJsonString(std::string& out, std::string_view bytes);

// Whether bytes are valid UTF-8 throughout: JsonString then keeps them exactly.
bool IsUtf8(std::string_view bytes);
// For a name that is no valid UTF-8, its bytes in lower-case hexadecimal, two
// digits each, which the JSON outputs write beside the name; else "".
std::string NameBytesHex(std::string_view name);

// Length of the valid UTF-8 sequence at bytes[i], 0 when there is none.
std::size_t Utf8Length(std::string_view bytes, std::size_t i);

}  // namespace twinscope::cli
