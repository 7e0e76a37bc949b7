// Clone reports built by hand for the tests of the CI formats.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/CloneReport.h"
#include "cli/Output.h"

namespace twinscope::clitest {

inline ClonePlace Copy(int file, int firstLine, int lastLine) {
    ClonePlace copy;
    copy.file = file;
    copy.firstLine = firstLine;
    copy.lastFile = file;
    copy.lastLine = lastLine;
    return copy;
}

inline CloneClassPlaces Class(int length, std::uint64_t fingerprint, std::vector<ClonePlace> copies,
                              bool known = false) {
    CloneClassPlaces cloneClass;
    cloneClass.length = length;
    cloneClass.fingerprint = fingerprint;
    cloneClass.copies = std::move(copies);
    cloneClass.known = known;
    return cloneClass;
}

// Owns what a CloneReport points at.
struct ReportFixture {
    std::vector<std::string> files;
    std::vector<CloneClassPlaces> classes;
    bool baselineUsed = false;
    std::string workingDirectory = "/work/project";

    cli::CloneReport Report() const {
        cli::CloneReport report;
        report.files = &files;
        report.classes = &classes;
        report.baselineUsed = baselineUsed;
        report.version = "1.2.3";
        report.workingDirectory = workingDirectory;
        return report;
    }
};

// What one of the format functions writes for the fixture.
template <typename Format>
std::string Written(Format format, const ReportFixture& fixture) {
    std::string out;
    {
        cli::OutputSink sink([&](std::string_view text) { out += text; });
        format(fixture.Report(), sink);
    }
    return out;
}

}  // namespace twinscope::clitest
