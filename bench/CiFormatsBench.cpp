// The CI formats and baselines of twinscope-cli over many clone classes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cli/Baseline.h"
#include "cli/CloneReport.h"

namespace {

using namespace twinscope;
using namespace twinscope::cli;

// n classes of three 6-line copies each, spread over 1000 files.
struct Classes {
    // Report() hands out pointers to these two vectors, so a Classes must outlive each CloneReport
    // taken from it; the benchmarks declare it first for that reason.
    std::vector<std::string> files;
    std::vector<CloneClassPlaces> classes;
    explicit Classes(int n) {
        // The space in each name gives the formats a character that some of them may have to
        // escape. File 40 is "./src/module3/file 40.c", since 40 % 37 is 3.
        for (int f = 0; f < 1000; ++f)
            files.push_back("./src/module" + std::to_string(f % 37) + "/file " + std::to_string(f) +
                            ".c");
        for (int i = 0; i < n; ++i) {
            CloneClassPlaces c;
            c.length = 6;
            // The multiplier is odd, so the product, which wraps modulo 2^64, differs for each i
            // and is never zero: no two classes share a fingerprint.
            c.fingerprint = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(i + 1);
            for (int k = 0; k < 3; ++k) {
                ClonePlace p;
                // The three copies go to consecutive files and wrap at the end: class 333 has its
                // copies in files 999, 0 and 1.
                p.file = p.lastFile = (i * 3 + k) % 1000;
                p.firstLine = 10 + i % 5000;
                p.lastLine = p.firstLine + 7;
                c.copies.push_back(p);
            }
            classes.push_back(std::move(c));
        }
    }
    CloneReport Report() const {
        CloneReport r;
        r.files = &files;
        r.classes = &classes;
        r.version = "0.1.0";
        r.workingDirectory = "/work/project";
        return r;
    }
};

// The formatter is a template argument, so one body serves all three formats. Its text goes to a
// lambda that only adds up lengths, which keeps the cost of real output out of the figure.
template <void (*Format)(const CloneReport&, OutputSink&)>
void BM_Format(benchmark::State& state) {
    const Classes data(static_cast<int>(state.range(0)));
    const CloneReport report = data.Report();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Starting from zero each time leaves the size of one whole output after the loop. The
        // sink must be flushed before the count is used, or text it still holds would be missing.
        bytes = 0;
        OutputSink sink([&](std::string_view text) { bytes += text.size(); });
        Format(report, sink);
        sink.Flush();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK_TEMPLATE(BM_Format, SarifOutput)
    ->Name("BM_SarifOutput")
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Format, GithubOutput)
    ->Name("BM_GithubOutput")
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Format, CodeClimateOutput)
    ->Name("BM_CodeClimateOutput")
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// A baseline of n classes of three copies, from its bytes (500,000 come
// near the 64 MB limit: about 110 bytes each).
void BM_ParseBaseline(benchmark::State& state) {
    const Classes data(static_cast<int>(state.range(0)));
    // Built before the loop, so that only the parsing is timed, together with the freeing of each
    // parsed result.
    const std::string text =
        BaselineText("0.1.0", {5, "block /* */", false, 0}, data.classes, data.files);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseBaseline(text, "bench.json"));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ParseBaseline)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

}  // namespace
