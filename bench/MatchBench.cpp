// Timings of the duplicate matching: the plain diagonal scan against the fast
// scan on the same class sequences, and the whole engine from a listing to its
// match lines. See bench/README.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/CodeGenerator.h"
#include "engine/DupDetector.h"
#include "engine/EngineJobs.h"
#include "engine/Listing.h"
#include "engine/StringList.h"
#include "engine/internal/MatchScan.h"

namespace twinscope {
namespace {

constexpr int kThresholdLess1 = 4;  // the default threshold of 5

// What translation leaves of the generated lines, roughly: no blank lines, no
// comments, no indentation.
std::vector<std::string> Translated(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    bool inBlock = false;
    for (const std::string& line : lines) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) {
            continue;
        }
        std::string text = line.substr(start);
        if (inBlock) {
            inBlock = text.find("*/") == std::string::npos;
            continue;
        }
        if (text.starts_with("/*")) {
            inBlock = text.find("*/") == std::string::npos;
            continue;
        }
        if (!text.starts_with("//")) {
            kept.push_back(std::move(text));
        }
    }
    return kept;
}

// Equal texts share a class, numbered in text order like the detector does.
std::vector<int> Classes(const std::vector<std::string>& generated) {
    const std::vector<std::string> lines = Translated(generated);
    std::map<std::string, int> ids;
    for (const std::string& line : lines) {
        ids.emplace(line, 0);
    }
    int next = 0;
    for (auto& [text, id] : ids) {
        id = next++;
    }
    std::vector<int> classes;
    classes.reserve(lines.size());
    for (const std::string& line : lines) {
        classes.push_back(ids[line]);
    }
    return classes;
}

const std::vector<int>& CodeClasses(int count) {
    static std::map<int, std::vector<int>> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        // A generated line in about eight is blank or a comment: generate more,
        // keep count translated lines.
        std::vector<int> classes = Classes(CodeGenerator(7).Lines(count + count / 3));
        classes.resize(static_cast<std::size_t>(count));
        it = cache.emplace(count, std::move(classes)).first;
    }
    return it->second;
}

// 20,000 lines: code with three separate stretches of thousands of identical
// lines (a generated table, say), so that runs occur at every distance.
const std::vector<int>& DegenerateClasses() {
    static const std::vector<int> classes = [] {
        std::vector<std::string> lines = CodeGenerator(11).Lines(11000);
        // From the back, so that the earlier positions stay where they were.
        for (auto [at, stretch] : {std::pair{8000, 2000}, {5000, 3000}, {2000, 4000}}) {
            lines.insert(lines.begin() + at, static_cast<std::size_t>(stretch),
                         "    table[i] = 0;");
        }
        return Classes(lines);
    }();
    return classes;
}

void Report(benchmark::State& state, const std::vector<int>& classes, const ScanResult& r) {
    long long runs = 0;
    for (const std::string& indicator : r.indicators) {
        if (!indicator.empty()) {
            runs += 1 + std::count(indicator.begin(), indicator.end(), ':');
        }
    }
    state.counters["lines"] = static_cast<double>(classes.size());
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["maxMatch"] = r.maxMatch;
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(classes.size()));
}

template <ScanResult (*Scan)(std::span<const int>, int)>
void ScanCode(benchmark::State& state) {
    const std::vector<int>& classes = CodeClasses(static_cast<int>(state.range(0)));
    ScanResult r;
    for (auto _ : state) {
        r = Scan(classes, kThresholdLess1);
        benchmark::DoNotOptimize(r);
    }
    Report(state, classes, r);
}

template <ScanResult (*Scan)(std::span<const int>, int)>
void ScanDegenerate(benchmark::State& state) {
    const std::vector<int>& classes = DegenerateClasses();
    ScanResult r;
    for (auto _ : state) {
        r = Scan(classes, kThresholdLess1);
        benchmark::DoNotOptimize(r);
    }
    Report(state, classes, r);
}

// The production scan on every core, as a run that asks for no job count.
ScanResult FastScanOnEveryCore(std::span<const int> classes, int thresholdLess1) {
    return ScanDiagonalsFast(classes, thresholdLess1, HardwareJobs());
}

void BM_PlainScan(benchmark::State& state) {
    ScanCode<&ScanDiagonalsPlain>(state);
}
void BM_FastScan(benchmark::State& state) {
    ScanCode<&FastScanOnEveryCore>(state);
}
void BM_PlainScanDegenerate(benchmark::State& state) {
    ScanDegenerate<&ScanDiagonalsPlain>(state);
}
void BM_FastScanDegenerate(benchmark::State& state) {
    ScanDegenerate<&FastScanOnEveryCore>(state);
}

// The plain scan stops at 100,000 lines: a million would take minutes.
BENCHMARK(BM_PlainScan)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
// A second of repeats, so that one slow first run (fresh pages) does not
// decide the figure.
BENCHMARK(BM_FastScan)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScanDegenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastScanDegenerate)->Unit(benchmark::kMillisecond);

// The listing as the window loads it: the generated lines, unnumbered, blank
// lines included.
const StringList& CodeListing(int count) {
    static std::map<int, StringList> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        StringList listing;
        for (std::string& line : CodeGenerator(7).Lines(count)) {
            listing.Append(std::move(line));
        }
        it = cache.emplace(count, std::move(listing)).first;
    }
    return it->second;
}

void BM_Pipeline(benchmark::State& state) {
    const StringList& source = CodeListing(static_cast<int>(state.range(0)));
    const StringList blockRules{"/* */"};
    const StringList appendedRules{"//"};
    std::vector<std::string> matchLines;
    int translated = 0;
    // Made (and the previous ones released) outside the timed part.
    StringList listing;
    std::optional<DupDetector> detector;
    const auto rules = CommentRules::Make(&blockRules, &appendedRules, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        listing = source;
        detector.emplace(kThresholdLess1 + 1, false, rules);
        state.ResumeTiming();
        const int textColumn = PrepareListing(listing);
        detector->BuildTranList(textColumn, listing);
        detector->BuildMatchIndicators();
        detector->FillMatchList(matchLines);
        translated = detector->LineCount;
    }
    state.counters["lines"] = static_cast<double>(source.Count());
    state.counters["translated"] = translated;
    state.counters["matchLines"] = static_cast<double>(matchLines.size());
}

BENCHMARK(BM_Pipeline)->Arg(100'000)->Arg(1'000'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twinscope

BENCHMARK_MAIN();
