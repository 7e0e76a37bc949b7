// The clone classes of one run as the CI formats write them.
#pragma once

#include <string>
#include <vector>

#include "cli/Output.h"
#include "core/Clones.h"

namespace twinscope::cli {

struct CloneReport {
    const std::vector<std::string>* files = nullptr;         // names as given
    const std::vector<CloneClassPlaces>* classes = nullptr;  // in output order
    bool baselineUsed = false;                               // classes carry known / new
    std::string version;                                     // of twinscope-cli
    // Absolute; names are given relative to it in the CI formats. Empty: the
    // process's working directory.
    std::string workingDirectory;
    // SARIF: results for at most this many classes, the first (largest)
    // ones; 0 for every class.
    std::size_t maxResults = 0;
};

// Where a copy lies as the CI formats point at it: lines of the file that
// holds its first line (CopyPlace::InFirstFile); not Known() when there is
// no file of the report's to point at.
CopyPlace CiPlaceOf(const CloneReport& report, const ClonePlace& copy);
// The copy a class is shown at: its first copy that has a place, or with a
// baseline its first new copy that has one; 0 when none has.
std::size_t PrimaryCopy(const CloneReport& report, const CloneClassPlaces& cloneClass);
// With a baseline: a copy of a known class that the baseline does not hold.
bool IsNewCopy(const CloneReport& report, const CloneClassPlaces& cloneClass,
               const ClonePlace& copy);

// "N lines duplicated in K places" (N as ClassSizeText gives it), the text
// of a class in SARIF and Code Quality.
std::string ClassMessage(const CloneClassPlaces& cloneClass);

// SARIF 2.1.0: one result per class, the first copy as its location and the
// others as related locations.
void SarifOutput(const CloneReport& report, OutputSink& sink);
// GitHub Actions workflow commands: one ::warning per class (with a
// baseline, per new class).
void GithubOutput(const CloneReport& report, OutputSink& sink);
// GitLab Code Quality: a JSON array with one issue per copy.
void CodeClimateOutput(const CloneReport& report, OutputSink& sink);

}  // namespace twinscope::cli
