// Timings of shape translation against the translation it follows: the same
// generated C-like listing is translated (PrepareListing, BuildTranList) and
// then its translated lines are shaped. See bench/README.md.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Listing.h"
#include "engine/Shape.h"
#include "engine/StringList.h"

namespace twinscope {
namespace {

// Lines as C code has them: declarations, assignments with arithmetic,
// calls with string and character literals, branches, loops, returns and
// closing braces, indented and with a trailing comment now and then.
std::string CodeLine(std::mt19937& rng) {
    // Twelve names, matching pick(12) below; with fifty number suffixes they make 600 different
    // identifiers, such as "buffer7".
    static const char* const names[] = {"count", "index",  "buffer", "node", "value", "result",
                                        "size",  "offset", "length", "item", "entry", "total"};
    // Gives 0 to n - 1, so n must be at least 1. The standard leaves the distribution's algorithm
    // to the library, and the order of the name() calls within one expression to the compiler, so
    // the same seed may give other lines in another build.
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto name = [&] { return std::string(names[pick(12)]) + std::to_string(pick(50)); };
    // One to three levels of four spaces: 4, 8 or 12.
    const std::string indent(static_cast<std::size_t>(4 * (1 + pick(3))), ' ');
    std::string line;
    // pick(9) gives 0 to 8, so the default branch is exactly case 8 and all nine kinds are equally
    // likely.
    switch (pick(9)) {
        case 0:
            line = indent + "int " + name() + " = " + std::to_string(pick(1000)) + ";";
            break;
        case 1:
            line = indent + name() + " = " + name() + " * " + name() + " + 0x" +
                   std::to_string(pick(99)) + ";";
            break;
        case 2:
            line = indent + "printf(\"%d items in " + name() + "\\n\", " + name() + ");";
            break;
        case 3:
            line = indent + "if (" + name() + " >= " + name() + " && " + name() + " != '\\0') {";
            break;
        case 4:
            line = indent + "for (size_t i = 0; i < " + name() + "; ++i) {";
            break;
        case 5:
            line =
                indent + "return " + name() + "->" + name() + "[" + std::to_string(pick(8)) + "];";
            break;
        case 6:
            line = indent + "}";
            break;
        case 7:
            // The only kind with a comment, and so the one that gives the "//" rule something to
            // strip.
            line = indent + name() + "(" + name() + ", \"" + name() + "\", 1.5e-3);  // why";
            break;
        default:
            // A raw string literal that closes on its own line, so it leaves nothing open for the
            // lines after it.
            line = indent + "const char* " + name() + " = R\"(" + name() + ")\";";
            break;
    }
    return line;
}

// The fixed seed and the cache give both benchmarks the same lines for the same count. Callers
// copy the result, because PrepareListing works on the listing in place.
const StringList& Listing(int count) {
    static std::map<int, StringList> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        std::mt19937 rng(11);
        StringList listing;
        for (int k = 0; k < count; ++k)
            listing.Append(CodeLine(rng));
        it = cache.emplace(count, std::move(listing)).first;
    }
    return it->second;
}

const StringList blockRules{"/* */"};
const StringList appendedRules{"//"};

void BM_TranslateForShape(benchmark::State& state) {
    const StringList& source = Listing(static_cast<int>(state.range(0)));
    StringList listing;
    std::optional<DupDetector> detector;
    const auto rules = CommentRules::Make(&blockRules, &appendedRules, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        listing = source;
        // Replacing the detector also frees the previous translation, which is why it happens
        // while the clock stands.
        detector.emplace(5, false, rules);
        state.ResumeTiming();
        // PrepareListing is an argument here, so it has finished before the body of BuildTranList
        // starts on the listing; both are part of the figure.
        detector->BuildTranList(PrepareListing(listing), listing);
    }
    state.counters["lines"] = static_cast<double>(source.Count());
}

void BM_ShapeTranslated(benchmark::State& state) {
    StringList listing = Listing(static_cast<int>(state.range(0)));
    DupDetector detector(5, false, CommentRules::Make(&blockRules, &appendedRules, nullptr));
    detector.BuildTranList(PrepareListing(listing), listing);
    // TextStart counts columns from 1 and substr counts from 0: a text starting in column 9 is at
    // offset 8.
    const auto textStart = static_cast<std::size_t>(detector.TextStart - 1);
    LineShape shape;
    long long tokens = 0;
    for (auto _ : state) {
        // The state carries over from line to line, so each pass needs a fresh one to begin as the
        // first did. The token count restarts too and ends as the total of one pass.
        ShapeState shapeState;
        tokens = 0;
        for (int k = 0; k < detector.TranList.Count(); ++k) {
            const std::string_view entry = detector.TranList.Get(k);
            // substr throws when the offset lies beyond the end, so the offset is capped at the
            // entry's length: an entry of 5 characters with offset 8 gives an empty text.
            ShapeInto(std::string_view(entry).substr(std::min(textStart, entry.size())),
                      ShapeLanguage::C, shapeState, shape);
            tokens += shape.tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["lines"] = detector.TranList.Count();
    state.counters["tokens"] = static_cast<double>(tokens);
}

BENCHMARK(BM_TranslateForShape)->Arg(1'500'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeTranslated)->Arg(1'500'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twinscope
