// Classing of texts: equal texts get equal numbers, numbered in byte order of
// the distinct texts (0 for the smallest). The engine behind
// DupDetector::BuildLineClasses, internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace twinscope {

// A hash of a text. Any function gives the same classes; a weak one only
// costs time (tests pass one of a few bits to force collisions).
using TextHash = std::uint64_t (*)(std::string_view);
std::uint64_t StandardTextHash(std::string_view text);

// The probes a table of n texts may take before it gives up on its hash.
// Real text needs about two per text; only a hash that many texts defeat (a
// crafted input) reaches the limit.
std::size_t DefaultProbeBudget(std::size_t n);

// Equal texts are found through a hash table (bytes compared where hashes
// agree), and only the distinct texts are sorted. When the table takes more
// than probeBudget probes, the classes come from sorting every text instead:
// the same result in O(n log n) comparisons whatever the hash. Both on up to
// jobs threads, with the same classes for any number.
std::vector<int> ClassTexts(std::span<const std::string_view> texts, TextHash hash,
                            std::size_t probeBudget, int jobs);

// Sorts ids (positions in texts) into byte order of their texts: an unsigned
// byte comparison in which a proper prefix orders first. Equal texts end up
// side by side in some order; on up to jobs threads.
void SortByBytes(std::span<const std::string_view> texts, std::vector<int>& ids, int jobs);

}  // namespace twinscope
