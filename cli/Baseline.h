// Baselines: the fingerprints of the clone classes of an accepted state, so
// that a CI job fails only on classes that are new since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Clones.h"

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
    std::string version;  // of the twinscope-cli that wrote it
    BaselineKey key;
    std::set<std::uint64_t> fingerprints;
};

// The baseline file's bytes (JSON, fingerprints sorted).
std::string BaselineText(const std::string& version, const BaselineKey& key,
                         const std::vector<CloneClassPlaces>& classes);

// Reads a baseline file; raises CliError naming the file for one that is
// missing, unreadable, larger than kMaxBaselineBytes or not a baseline.
Baseline ReadBaseline(const std::string& path);
inline constexpr std::size_t kMaxBaselineBytes = std::size_t{64} << 20;

// The same for bytes already read; path only names them in messages.
Baseline ParseBaseline(std::string_view bytes, const std::string& path);

// Marks each class known or new. Raises CliError when the baseline was
// written under another key (naming what differs).
void MarkKnown(const Baseline& baseline, const std::string& path, const BaselineKey& current,
               std::vector<CloneClassPlaces>& classes);

}  // namespace twinscope::cli
