// Fuzz target for baseline files: the bytes go to ParseBaseline.
//
// The one allowed failure is CliError, naming the file on one line. A
// baseline that is accepted must come back with the same classes and copies
// through BaselineText and ParseBaseline again, and MarkKnown under its own
// key must find every class and copy of it known.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Baseline.h"
#include "cli/CliError.h"
#include "cli/Output.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope;
using namespace twinscope::cli;
using twinscope::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Baseline baseline;
    try {
        baseline = ParseBaseline(bytes, "fuzz.json");
    } catch (const CliError& e) {
        const std::string_view message = e.what();
        Check(message.starts_with("cannot read baseline 'fuzz.json': "), "message names no file");
        Check(message.find('\n') == std::string_view::npos, "message spans lines");
        return 0;
    }
    // The baseline's classes as a run would find them, each copy in its file.
    std::vector<CloneClassPlaces> classes;
    for (const auto& [fingerprint, files] : baseline.classes) {
        classes.emplace_back();
        classes.back().fingerprint = fingerprint;
        for (const int file : files) {
            ClonePlace copy;
            copy.file = copy.lastFile = file;
            classes.back().copies.push_back(copy);
        }
    }
    const Baseline again = ParseBaseline(
        BaselineText(baseline.version, baseline.key, classes, baseline.files), "again.json");
    Check(again.HoldsCopies(), "a baseline written holds no copies");
    Check(again.classes.size() == baseline.classes.size(), "classes changed on the way back");
    for (const auto& [fingerprint, files] : baseline.classes) {
        const auto back = again.classes.find(fingerprint);
        Check(back != again.classes.end() && back->second.size() == files.size(),
              "a class or its copies changed on the way back");
    }
    Check(again.key.threshold == baseline.key.threshold && again.key.shape == baseline.key.shape &&
              again.key.minTokens == baseline.key.minTokens &&
              JsonString(again.key.rules) == JsonString(baseline.key.rules),
          "key changed on the way back");
    MarkKnown(again, "again.json", baseline.key, classes, baseline.files);
    for (const auto& cloneClass : classes) {
        Check(cloneClass.known, "a fingerprint of the baseline is not known");
        Check(!IsNewToBaseline(cloneClass), "a copy of the baseline is new against it");
    }
    return 0;
}
