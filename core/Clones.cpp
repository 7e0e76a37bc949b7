#include "core/Clones.h"

#include <xxhash.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <thread>

#include "core/PrefixHashes.h"
#include "engine/CloneClasses.h"
#include "engine/EngineJobs.h"
#include "engine/Text.h"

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
            ++cover[static_cast<std::size_t>(copy.firstEntry)];
            --cover[static_cast<std::size_t>(copy.firstEntry + c.length)];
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
    {
        std::vector<std::jthread> aside;
        if (in.jobs <= 1 ||
            StartWorkers(aside, 1, [&](const std::stop_token&) { makeFingerprints(); }) != 1)
            makeFingerprints();
        found = FindCloneClasses(classes, in.threshold - 1);
    }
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
    figures = FiguresOf(in, result);
    SortClonePlaces(result);
    return result;
}

}  // namespace twinscope
