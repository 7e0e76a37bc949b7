// Timings of each engine phase over one corpus: reading and joining the files,
// preparing the listing, translation, line classes, suffix array, the scan and
// the match lines. See bench/README.md.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/CodeGenerator.h"
#include "core/MultiFile.h"
#include "engine/DupDetector.h"
#include "engine/EngineJobs.h"
#include "engine/Listing.h"
#include "engine/internal/MatchScan.h"
#include "engine/internal/SuffixArray.h"

namespace twinscope {
namespace {

// The files listed (one path a line) in the file that TWINSCOPE_BENCH_FILES
// names, or else 250 generated files of 4,000 lines, removed at exit.
struct Corpus {
    std::vector<std::string> files;
    // Stays empty when the paths come from a list; the destructor takes that as the sign that
    // there is nothing to remove.
    std::filesystem::path generated;
    Corpus() {
        if (const char* list = std::getenv("TWINSCOPE_BENCH_FILES")) {
            std::ifstream in(list);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty())
                    files.push_back(line);
            }
            return;
        }
        // The process id keeps two benchmark processes running at the same time from writing to,
        // or removing, each other's files.
        generated = std::filesystem::temp_directory_path() /
                    ("twinscope-phase-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(generated);
        CodeGenerator generator(5);
        for (int f = 0; f < 250; ++f) {
            files.push_back((generated / ("file" + std::to_string(f) + ".c")).string());
            std::ofstream out(files.back());
            for (const std::string& line : generator.Lines(4000))
                out << line << '\n';
        }
    }
    // Removes only the directory that the constructor made. Files named by TWINSCOPE_BENCH_FILES
    // are the user's own and stay.
    ~Corpus() {
        if (!generated.empty())
            std::filesystem::remove_all(generated);
    }
};

// TWINSCOPE_BENCH_JOBS=N: the engine's steps on N threads (default: one per
// core).
int BenchJobs() {
    // Read once, at the first call. atoi gives 0 for text that is no number, so "abc", 0 and
    // negative values all fall back to one thread per core.
    static const int jobs = [] {
        const char* set = std::getenv("TWINSCOPE_BENCH_JOBS");
        const int n = set != nullptr ? std::atoi(set) : 0;
        return n > 0 ? n : HardwareJobs();
    }();
    return jobs;
}

// Built at first use and destroyed at normal exit, which is when generated files go. The other
// shared inputs below are also function statics, each built from the one before it, so a filtered
// run pays only for what it uses.
const Corpus& TheCorpus() {
    static const Corpus corpus;
    return corpus;
}

// The joined listing that later phases start from. It must stay as joined, because BM_Prepare
// copies it afresh for each iteration.
const JoinedListing& Joined() {
    static const JoinedListing joined = JoinFiles(TheCorpus().files, false, {}, BenchJobs());
    return joined;
}

struct Prepared {
    StringList listing;
    int textColumn = 0;
};

const Prepared& PreparedListing() {
    static const Prepared prepared = [] {
        // A copy, because PrepareListing works on the listing it is given and Joined() has to keep
        // the unprepared lines.
        Prepared p{Joined().lines, 0};
        p.textColumn = PrepareListing(p.listing, BenchJobs());
        return p;
    }();
    return prepared;
}

// No comment rules, as twinscope-cli without a settings file, unless
// TWINSCOPE_BENCH_C_COMMENTS is set: then C's block and line comments go.
DupDetector NewDetector() {
    // These are static, so the environment is read and the rules are made once; detectors made
    // inside a timed loop then cost no rule building. A null pointer passed to Make leaves out
    // that kind of rule.
    static const StringList blockRules{"/* */"};
    static const StringList appendedRules{"//"};
    static const bool strip = std::getenv("TWINSCOPE_BENCH_C_COMMENTS") != nullptr;
    static const auto rules = CommentRules::Make(strip ? &blockRules : nullptr,
                                                 strip ? &appendedRules : nullptr, nullptr);
    DupDetector d(5, false, rules);
    d.Jobs = BenchJobs();
    return d;
}

// Translated, classed and scanned once, for the phases after translation.
const DupDetector& Analysed() {
    static const DupDetector detector = [] {
        DupDetector d = NewDetector();
        // The order matters: the match indicators are worked out from the translated lines, and
        // the class, scan and match line benchmarks read what both steps leave in the detector.
        d.BuildTranList(PreparedListing().textColumn, PreparedListing().listing);
        d.BuildMatchIndicators();
        return d;
    }();
    return detector;
}

void CountLines(benchmark::State& state, int lines) {
    state.counters["lines"] = lines;
    // Items are lines, so the reported rate is lines per second: 5 iterations over 1,000,000 lines
    // count as 5,000,000 items.
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * lines);
}

// Arg: reading threads, 0 for one per core.
void BM_Read(benchmark::State& state) {
    const std::vector<std::string>& files = TheCorpus().files;
    // Falls back to HardwareJobs and not BenchJobs, so TWINSCOPE_BENCH_JOBS has no effect on this
    // phase.
    const int jobs = state.range(0) == 0 ? HardwareJobs() : static_cast<int>(state.range(0));
    int lines = 0;
    for (auto _ : state) {
        // The joined listing lives inside the iteration, so freeing it is part of the figure,
        // unlike in BM_Translate.
        JoinedListing joined = JoinFiles(files, false, {}, jobs);
        lines = joined.lines.Count();
        benchmark::DoNotOptimize(joined);
    }
    state.counters["files"] = static_cast<double>(files.size());
    CountLines(state, lines);
}

void BM_Prepare(benchmark::State& state) {
    StringList listing;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs lines that have not been prepared yet. The copy is made while the
        // clock stands, and so is the first call of Joined(), which may have to read the whole
        // corpus.
        listing = Joined().lines;
        state.ResumeTiming();
        benchmark::DoNotOptimize(PrepareListing(listing, BenchJobs()));
    }
    CountLines(state, listing.Count());
}

void BM_Translate(benchmark::State& state) {
    const Prepared& p = PreparedListing();
    for (auto _ : state) {
        state.PauseTiming();
        DupDetector d = NewDetector();
        // Set by hand because TranslateCode is called directly here; BuildTranList is given the
        // column as an argument.
        d.TextColumn = p.textColumn;
        state.ResumeTiming();
        d.TranslateCode(p.listing, 0, p.listing.Count());
        benchmark::DoNotOptimize(d.TranList);
        state.PauseTiming();  // not the freeing
        // Assigning a new detector drops the translated list while the clock stands. What is
        // destroyed at the end of the iteration, with the clock running, is then only a detector
        // that has translated nothing.
        d = NewDetector();
        state.ResumeTiming();
    }
    CountLines(state, p.listing.Count());
}

void BM_Classes(benchmark::State& state) {
    // A copy to work on, since BuildLineClasses changes the detector and Analysed() is shared by
    // the other phases. Calling Analysed() before the loop also keeps its one-time work out of the
    // timing.
    DupDetector d = Analysed();
    for (auto _ : state) {
        d.BuildLineClasses();
        benchmark::DoNotOptimize(d.LineClass);
    }
    CountLines(state, d.LineCount);
}

void BM_SuffixArray(benchmark::State& state) {
    const std::vector<int>& classes = *Analysed().LineClass;
    std::vector<int> dense;
    std::vector<int> sa;
    std::vector<int> rank;
    for (auto _ : state) {
        // Each step feeds the next: the dense classes and their alphabet size go into the suffix
        // array, and that with its ranks into the common prefix lengths. The three vectors outlive
        // the iterations, so later passes can reuse their memory.
        const int alphabet = DenseClasses(classes, dense);
        BuildSuffixArray(dense, alphabet, sa, rank);
        benchmark::DoNotOptimize(BuildLcp(dense, sa, rank));
    }
    CountLines(state, static_cast<int>(classes.size()));
}

void BM_Scan(benchmark::State& state) {
    const DupDetector& d = Analysed();
    // Runs on the finished line classes with the detector's own threshold and thread count, so the
    // figure is for the scan alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanDiagonalsFast(*d.LineClass, d.ThresholdLess1, d.Jobs));
    CountLines(state, d.LineCount);
}

void BM_MatchLines(benchmark::State& state) {
    const DupDetector& d = Analysed();
    std::vector<std::string> lines;
    for (auto _ : state) {
        d.FillMatchList(lines);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["matchLines"] = static_cast<double>(lines.size());
    CountLines(state, d.LineCount);
}

// Extreme inputs: a million numbered lines drawn at random from Arg distinct
// texts (1: every line the same), from translation to the match lines.
const StringList& FewTextsListing(int distinct) {
    // Filled once per value of distinct. References into a std::map stay valid when more entries
    // are added, so returning one is fine.
    static std::map<int, StringList> cache;
    auto it = cache.find(distinct);
    if (it == cache.end()) {
        StringList listing;
        std::mt19937 rng(9);
        for (int i = 1; i <= 1'000'000; ++i) {
            const std::string n = std::to_string(i);
            listing.Append(std::string(7 - n.size(), '0') + n + " x = f(" +
                           std::to_string(rng() % static_cast<unsigned>(distinct)) + ");");
        }
        it = cache.emplace(distinct, std::move(listing)).first;
    }
    return it->second;
}

void BM_FewTexts(benchmark::State& state) {
    const StringList& listing = FewTextsListing(static_cast<int>(state.range(0)));
    std::vector<std::string> lines;
    double fill = 0;
    for (auto _ : state) {
        DupDetector d = NewDetector();
        // Seven digits and a space take columns 1 to 8, so the text starts at column 9. The
        // listing is numbered already and skips PrepareListing, hence the fixed value.
        d.BuildTranList(9, listing);
        d.BuildMatchIndicators();
        // A second clock inside the timed part singles out the filling of the match lines. The
        // value is overwritten each time, so fillMs is that of the last iteration, not a mean.
        const auto start = std::chrono::steady_clock::now();
        d.FillMatchList(lines);
        fill = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
        state.PauseTiming();  // not the freeing
        d = NewDetector();
        // clear() alone would keep the capacity; shrink_to_fit() asks for the memory to be given
        // back, so that the next iteration starts from an empty vector like the first.
        lines.clear();
        lines.shrink_to_fit();
        state.ResumeTiming();
    }
    state.counters["fillMs"] = fill;
    CountLines(state, listing.Count());
}

BENCHMARK(BM_FewTexts)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuffixArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twinscope
