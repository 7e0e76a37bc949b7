// The clone classes of one run as the CI formats write them.
#pragma once

#include <string>
#include <vector>

#include "Clones.h"
#include "Output.h"

namespace twinscope::cli {

struct CloneReport {
    const std::vector<std::string>* files = nullptr;         // names as given
    const std::vector<CloneClassPlaces>* classes = nullptr;  // in output order
    CloneFigures figures;
    bool baselineUsed = false;  // classes carry known / new
    std::string version;        // of twinscope-cli
};

// SARIF 2.1.0: one result per class, the first copy as its location and the
// others as related locations.
void SarifOutput(const CloneReport& report, OutputSink& sink);
// GitHub Actions workflow commands: one ::warning per class.
void GithubOutput(const CloneReport& report, OutputSink& sink);
// GitLab Code Quality: a JSON array with one issue per copy.
void CodeClimateOutput(const CloneReport& report, OutputSink& sink);

}  // namespace twinscope::cli
