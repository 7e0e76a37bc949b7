#include "core/Clones.h"

#include <xxhash.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>

#include "core/CoveredClasses.h"
#include "core/GappedCopies.h"
#include "core/PrefixHashes.h"
#include "engine/CloneClasses.h"
#include "engine/EngineJobs.h"
#include "engine/Text.h"
#include "engine/WorkerPool.h"

namespace twinscope {

std::uint64_t TextFingerprint(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

namespace {

// Fingerprints of stretches of lines: a hash of each line's compared text
// (XXH3), combined by prefix hashes and mixed with the length. The same for
// every copy of a class, on every machine, and blind to line numbers and to
// comments, which translation has removed.
class Fingerprints {
public:
    explicit Fingerprints(const std::vector<std::string_view>& lines)
        : prefix_(LineHashes(lines)) {}
    // From the lines' hashes (TextFingerprint of each).
    explicit Fingerprints(const std::vector<std::uint64_t>& lineHashes) : prefix_(lineHashes) {}
    std::uint64_t Of(int first, int length) const {
        const std::uint64_t parts[2] = {prefix_.Of(first, length),
                                        static_cast<std::uint64_t>(length)};
        return XXH3_64bits(parts, sizeof parts);
    }

private:
    static std::vector<std::uint64_t> LineHashes(const std::vector<std::string_view>& lines) {
        std::vector<std::uint64_t> hashes;
        hashes.reserve(lines.size());
        for (const std::string_view text : lines)
            hashes.push_back(XXH3_64bits(text.data(), text.size()));
        return hashes;
    }
    PrefixHashes prefix_;
};

// Per entry, how many header rows of a joined listing come up to it: a
// gapped copy stays within one file. Empty where rows are not known.
std::vector<int> FileParts(const CloneInput& in) {
    std::vector<int> parts;
    if (in.rows == nullptr || in.rows->empty() || in.tranRows == nullptr ||
        in.tranRows->size() < static_cast<std::size_t>(in.detector->LineCount))
        return parts;
    parts.reserve(in.tranRows->size());
    int headers = 0;
    for (const int row : *in.tranRows) {
        headers += row >= 0 && row < static_cast<int>(in.rows->size()) &&
                   (*in.rows)[static_cast<std::size_t>(row)].fileLine == 0;
        parts.push_back(headers);
    }
    return parts;
}

// A gapped class's places. Its fingerprint is taken over its pieces'
// fingerprints, with a tag that no run of lines gives.
CloneClassPlaces GappedPlaces(const GappedClass& g, const Fingerprints& fingerprints,
                              const std::vector<long long>& upTo, const PlaceLocator& locator) {
    CloneClassPlaces out;
    out.gapped = true;
    out.length = g.Length();
    std::vector<std::uint64_t> parts;
    for (std::size_t p = 0; p < g.lengths.size(); ++p) {
        const int first = g.copies.front()[p];
        parts.push_back(fingerprints.Of(first, g.lengths[p]));
        if (!upTo.empty()) {
            out.tokens = static_cast<int>(std::min<long long>(
                out.tokens + upTo[static_cast<std::size_t>(first + g.lengths[p])] -
                    upTo[static_cast<std::size_t>(first)],
                INT_MAX));
        }
    }
    out.pieceLengths = g.lengths;
    out.fingerprint = GappedFingerprint(parts);
    const auto endOf = [&](const std::vector<int>& starts) {
        return starts.back() + g.lengths.back();
    };
    for (std::size_t i = 0; i < g.copies.size(); ++i) {
        const std::vector<int>& starts = g.copies[i];
        ClonePlace place;
        place.firstEntry = starts.front();
        const CopyPlace first = locator.PlaceOfRun(starts.front(), g.lengths.front());
        const CopyPlace last = locator.PlaceOfRun(starts.back(), g.lengths.back());
        static_cast<CopyPlace&>(place) = first;
        place.lastFile = last.lastFile;
        place.lastLine = last.lastLine;
        for (std::size_t p = 0; p < starts.size(); ++p) {
            place.pieces.emplace_back(starts[p], g.lengths[p]);
            const int gapStart = p == 0 ? 0 : starts[p - 1] + g.lengths[p - 1];
            if (p > 0 && starts[p] > gapStart)
                place.gaps.push_back(locator.PlaceOfRun(gapStart, starts[p] - gapStart));
        }
        place.overlaps = (i > 0 && endOf(g.copies[i - 1]) > starts.front()) ||
                         (i + 1 < g.copies.size() && endOf(starts) > g.copies[i + 1].front());
        out.copies.push_back(std::move(place));
    }
    return out;
}

// The hash of each translated line's compared text, made in pieces on up
// to jobs threads.
std::vector<std::uint64_t> LineHashesOf(const DupDetector& d, int n, int jobs) {
    std::vector<std::uint64_t> hashes(static_cast<std::size_t>(n));
    constexpr int kPiece = 1 << 15;
    RunOnJobs((n + kPiece - 1) / kPiece, jobs, [&](int piece) {
        const int end = std::min(n, (piece + 1) * kPiece);
        const auto entries = d.TranList.Entries();
        for (int k = piece * kPiece; k < end; ++k) {
            const std::string_view text =
                CopyFromView(entries[static_cast<std::size_t>(k)].text, d.TextStart);
            hashes[static_cast<std::size_t>(k)] = TextFingerprint(text);
        }
    });
    return hashes;
}

}  // namespace

std::uint64_t LinesFingerprint(const std::vector<std::string_view>& lines) {
    return Fingerprints(lines).Of(0, static_cast<int>(lines.size()));
}

std::uint64_t GappedFingerprint(const std::vector<std::uint64_t>& pieces) {
    std::vector<std::uint64_t> parts = pieces;
    parts.push_back(0x6761707065640000ULL + pieces.size());  // "gapped" and the count
    return XXH3_64bits(parts.data(), parts.size() * sizeof parts.front());
}

CloneFigures FiguresOf(const CloneInput& in, const std::vector<CloneClassPlaces>& classes) {
    const int n = in.detector->LineCount;
    // The figures count the files' own lines: a joined listing's header
    // rows are translated lines too, but no file holds them. (Without rows
    // nothing tells them apart, and every line counts.)
    const auto ofAFile = [&](int entry) {
        if (in.rows == nullptr || in.rows->empty())
            return true;
        const int row = (*in.tranRows)[static_cast<std::size_t>(entry)];
        return row < 0 || row >= static_cast<int>(in.rows->size()) ||
               (*in.rows)[static_cast<std::size_t>(row)].fileLine > 0;
    };
    CloneFigures figures;
    for (int k = 0; k < n; ++k)
        figures.executableLines += ofAFile(k);
    if (classes.empty())
        return figures;
    // Lines covered by any copy, each once: +1 where a copy starts, -1 after it.
    std::vector<int> cover(static_cast<std::size_t>(n) + 1, 0);
    for (const CloneClassPlaces& c : classes) {
        for (const ClonePlace& copy : c.copies) {
            if (copy.pieces.empty()) {
                ++cover[static_cast<std::size_t>(copy.firstEntry)];
                --cover[static_cast<std::size_t>(copy.firstEntry + c.length)];
            }
            for (const auto& [first, length] : copy.pieces) {
                ++cover[static_cast<std::size_t>(first)];
                --cover[static_cast<std::size_t>(first + length)];
            }
        }
    }
    int depth = 0;
    for (int k = 0; k < n; ++k) {
        depth += cover[static_cast<std::size_t>(k)];
        figures.duplicatedLines += depth > 0 && ofAFile(k);
    }
    return figures;
}

void SortClonePlaces(std::vector<CloneClassPlaces>& classes) {
    // Sorted by keys side by side, so that the sort reads no class; the
    // classes themselves move once.
    struct SortKey {
        long long weight;  // length x (copies - 1), the larger first
        int first;         // the first copy's entry
        int length;        // the longer first
        std::size_t index;
    };
    std::vector<SortKey> keys(classes.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CloneClassPlaces& c = classes[i];
        keys[i] = {static_cast<long long>(c.length) * static_cast<long long>(c.copies.size() - 1),
                   c.copies.front().firstEntry, c.length, i};
    }
    std::sort(keys.begin(), keys.end(), [](const SortKey& x, const SortKey& y) {
        if (x.weight != y.weight)
            return x.weight > y.weight;
        if (x.first != y.first)
            return x.first < y.first;
        return x.length > y.length;
    });
    std::vector<CloneClassPlaces> sorted;
    sorted.reserve(classes.size());
    for (const SortKey& key : keys)
        sorted.push_back(std::move(classes[key.index]));
    classes = std::move(sorted);
}

std::vector<CloneClassPlaces> BuildClonePlaces(const CloneInput& in, CloneFigures& figures) {
    const DupDetector& d = *in.detector;
    const int n = d.LineCount;
    std::vector<CloneClassPlaces> result;
    const PlaceLocator locator(nullptr, in.rows, nullptr, in.tranRows);
    if (n <= 0 || in.lineClasses == nullptr) {
        figures = FiguresOf(in, result);
        return result;
    }
    const std::span<const int> classes(in.lineClasses->data(), static_cast<std::size_t>(n));
    // The classes and the lines' fingerprints need nothing of each other:
    // with more than one job the fingerprints are made beside the classes.
    std::optional<Fingerprints> fingerprints;
    std::exception_ptr fingerprintsError;
    const auto makeFingerprints = [&] {
        try {
            if (in.lineHashes != nullptr && in.lineHashes->size() == static_cast<std::size_t>(n))
                fingerprints.emplace(*in.lineHashes);
            else
                fingerprints.emplace(LineHashesOf(d, n, in.jobs));
        } catch (...) {
            fingerprintsError = std::current_exception();
        }
    };
    std::vector<CloneClass> found;
    // Gapped copies are joined from pieces of 2 lines or more; the classes
    // of threshold lines are among them.
    RunSideBySide(
        in.jobs, [&] { found = FindCloneClasses(classes, in.maxGap > 0 ? 1 : in.threshold - 1); },
        makeFingerprints);
    if (fingerprintsError)
        std::rethrow_exception(fingerprintsError);
    // Tokens up to each line, so that a copy's count is one subtraction.
    std::vector<long long> upTo;
    if (in.lineTokens != nullptr && in.lineTokens->size() >= static_cast<std::size_t>(n)) {
        upTo.assign(static_cast<std::size_t>(n) + 1, 0);
        for (int k = 0; k < n; ++k) {
            upTo[static_cast<std::size_t>(k) + 1] =
                upTo[static_cast<std::size_t>(k)] + (*in.lineTokens)[static_cast<std::size_t>(k)];
        }
    }
    std::vector<GappedClass> gapped;
    bool gapsNotJoined = false;
    if (in.maxGap > 0) {
        const auto tokens = [&](int first, int length) {
            return upTo[static_cast<std::size_t>(first + length)] -
                   upTo[static_cast<std::size_t>(first)];
        };
        gapped = TakeGappedClasses(found, n, in.maxGap, std::max(in.threshold, 2),
                                   upTo.empty() ? 0 : in.minTokens, tokens, FileParts(in),
                                   &gapsNotJoined, in.jobs);
    }
    if (in.minTokens > 0 && !upTo.empty()) {
        std::erase_if(found, [&](const CloneClass& c) {
            const auto first = static_cast<std::size_t>(c.starts.front());
            return upTo[first + static_cast<std::size_t>(c.length)] - upTo[first] < in.minTokens;
        });
    }

    // The places' room is made here, on one thread: memory taken in many
    // small pieces on other threads grows their heaps a page at a time.
    result.resize(found.size());
    for (std::size_t k = 0; k < found.size(); ++k)
        result[k].copies.reserve(found[k].starts.size());
    // Each class's places on its own, in pieces on the run's threads.
    constexpr std::size_t kPiece = 4096;
    RunOnJobs(static_cast<int>((found.size() + kPiece - 1) / kPiece), in.jobs, [&](int piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * kPiece;
        const std::size_t end = std::min(found.size(), begin + kPiece);
        for (std::size_t k = begin; k < end; ++k) {
            CloneClass& c = found[k];
            CloneClassPlaces& out = result[k];
            out.length = c.length;
            out.fingerprint = fingerprints->Of(c.starts.front(), c.length);
            if (!upTo.empty()) {
                const auto first = static_cast<std::size_t>(c.starts.front());
                out.tokens = static_cast<int>(std::min<long long>(
                    upTo[first + static_cast<std::size_t>(c.length)] - upTo[first], INT_MAX));
            }
            for (std::size_t i = 0; i < c.starts.size(); ++i) {
                const int start = c.starts[i];
                ClonePlace place;
                place.firstEntry = start;
                static_cast<CopyPlace&>(place) = locator.PlaceOfRun(start, c.length);
                place.overlaps = (i > 0 && c.starts[i - 1] + c.length > start) ||
                                 (i + 1 < c.starts.size() && start + c.length > c.starts[i + 1]);
                out.copies.push_back(place);
            }
            c.starts = {};
        }
    });
    for (const GappedClass& g : gapped)
        result.push_back(GappedPlaces(g, *fingerprints, upTo, locator));
    SortClonePlaces(result);
    // A gapped class may lie over the places of another one (CoveredClasses.h).
    if (!gapped.empty())
        DropCoveredClasses(result);
    figures = FiguresOf(in, result);
    figures.gapsNotJoined = gapsNotJoined;
    return result;
}

}  // namespace twinscope
