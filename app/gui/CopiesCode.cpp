/*
 * Groups the copies of the clone classes by file, reads one listing at a time and appends each
 * copy's lines to the text of its class. Entry c of the result belongs to analysis.classes[c], so
 * the classes and files must be filled in before the call. CopyLines picks the rows, and gives
 * none where the copy's first line is no longer in the file.
 */
#include "app/gui/CopiesCode.h"

#include <map>
#include <utility>

#include "app/gui/CopyPanes.h"
#include "app/gui/FolderRun.h"
#include "core/ListingFile.h"
#include "engine/Errors.h"

namespace twinscope {

namespace {

// Gives back what the appending reserved beyond the text.
std::vector<QString> Squeezed(std::vector<QString> code) {
    for (QString& text : code) {
        text.squeeze();
    }
    return code;
}

}  // namespace

std::vector<QString> ReadCopiesCode(const FolderAnalysis& analysis,
                                    const std::function<bool()>& cancelled, std::size_t maxChars) {
    std::vector<QString> code(analysis.classes.size());
    // Each file is read once, for all the copies that lie in it.
    std::map<int, std::vector<std::pair<std::size_t, const ClonePlace*>>> copiesByFile;
    for (std::size_t c = 0; c < analysis.classes.size(); ++c) {
        for (const ClonePlace& copy : analysis.classes[c].copies) {
            if (copy.file >= 0 && static_cast<std::size_t>(copy.file) < analysis.files.size()) {
                copiesByFile[copy.file].emplace_back(c, &copy);
            }
        }
    }
    std::size_t kept = 0;
    // The map goes by ascending file index, so when the limit is hit it is the copies in later
    // files that go missing.
    for (const auto& [file, copies] : copiesByFile) {
        if (cancelled && cancelled()) {
            throw FolderRunCancelled{};
        }
        ListingFile listing;
        try {
            listing = ReadListingFile(analysis.files[static_cast<std::size_t>(file)]);
        } catch (const LoadError&) {
            continue;  // gone or changed since the run: only its path can match
        }
        for (const auto& [c, copy] : copies) {
            for (const std::string_view line : CopyLines(listing, *copy)) {
                // Bytes bound the decoded length from above, so kept cannot pass maxChars: with 6
                // kept of 10, a line of 4 bytes needs 11 and ends the reading.
                if (kept + line.size() + 1 > maxChars) {
                    return Squeezed(std::move(code));
                }
                const QString text =
                    QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
                code[c] += text;
                code[c] += '\n';
                kept += static_cast<std::size_t>(text.size()) + 1;
            }
        }
    }
    return Squeezed(std::move(code));
}

}  // namespace twinscope
