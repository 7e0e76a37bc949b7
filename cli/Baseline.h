// Baselines: the clone classes of an accepted state, by fingerprint with
// the files of their copies, so that a CI job fails only on blocks that are
// new since, or on known blocks copied once more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clones.h"

namespace twinscope::cli {

// What shaped the fingerprints; two baselines compare only when these agree.
struct BaselineKey {
    int threshold = 0;
    std::string rules;  // the comment rules in force, as RulesKey describes them
    bool shape = false;
    int minTokens = 0;
    bool operator==(const BaselineKey&) const = default;
};

struct Baseline {
    int format = 0;       // of the file: 1 holds fingerprints only, 2 also the copies
    std::string version;  // of the twinscope-cli that wrote it
    BaselineKey key;
    // Per class fingerprint, the file of each of its copies (indexes into
    // files); empty lists in format 1.
    std::map<std::uint64_t, std::vector<int>> classes;
    std::vector<std::string> files;  // every file name once
    bool HoldsCopies() const { return format >= 2; }
};

// The baseline file's bytes (JSON, in the newest format): per class its
// fingerprint and the file of each copy, as the CI formats name it. Classes
// are sorted by fingerprint and copies by file. files: the run's file names,
// which the copies' file indexes refer to.
std::string BaselineText(const std::string& version, const BaselineKey& key,
                         const std::vector<CloneClassPlaces>& classes,
                         const std::vector<std::string>& files);

// Reads a baseline file; raises CliError naming the file for one that is
// missing, unreadable, larger than kMaxBaselineBytes or not a baseline.
Baseline ReadBaseline(const std::string& path);
inline constexpr std::size_t kMaxBaselineBytes = std::size_t{64} << 20;

// The same for bytes already read; path only names them in messages.
Baseline ParseBaseline(std::string_view bytes, const std::string& path);

// What a run tells the user about a baseline that cannot tell new copies of
// known blocks (format 1); empty for one that can.
std::string BaselineNote(const Baseline& baseline, const std::string& path);

// Marks each class known or new, and each copy of a known class that the
// baseline does not hold as newCopy. Copies are matched by file first, then
// by count: a copy in a file the baseline does not name takes the place of
// one whose file is gone (a renamed file), while any are left; the copies
// left over are new, the later ones in listing order. files: the run's file
// names. Raises CliError when the baseline was written under another key
// (naming what differs).
void MarkKnown(const Baseline& baseline, const std::string& path, const BaselineKey& current,
               std::vector<CloneClassPlaces>& classes, const std::vector<std::string>& files);

// With a baseline: the copies of a known class that it does not hold.
std::size_t NewCopyCount(const CloneClassPlaces& cloneClass);
// The same over all classes, for the summaries.
std::size_t NewCopyCount(const std::vector<CloneClassPlaces>& classes);
// What --fail-on-duplicates fails on: a class the baseline does not know,
// or a known one with new copies.
bool IsNewToBaseline(const CloneClassPlaces& cloneClass);

}  // namespace twinscope::cli
