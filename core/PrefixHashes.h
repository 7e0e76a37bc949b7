// Polynomial hashes of every prefix of a sequence of values, so that the
// hash of any stretch is two lookups: comparing or fingerprinting the copies
// of a block costs the same for one line or a million. (A run of one repeated
// line gives a class for every shift, each as long as the rest of the run;
// hashing their lines one by one would take the square of the run.)
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/EngineJobs.h"

namespace twinscope {

class PrefixHashes {
public:
    // values: any 64-bit numbers (reduced modulo the prime).
    explicit PrefixHashes(const std::vector<std::uint64_t>& values, int jobs = 1)
        : PrefixHashes(std::span<const std::uint64_t>(values), jobs) {}
    // The same of any integers (each taken as a 64-bit number), in pieces on
    // up to jobs threads: the same hashes for any number.
    template <typename Value>
    explicit PrefixHashes(std::span<const Value> values, int jobs = 1)
        // Left unwritten here: each piece's thread touches its own part first.
        : hash_(std::make_unique_for_overwrite<std::uint64_t[]>(values.size() + 1)),
          power_(std::make_unique_for_overwrite<std::uint64_t[]>(values.size() + 1)) {
        const std::size_t n = values.size();
        hash_[0] = 0;
        power_[0] = 1;
        const std::size_t pieces = (n + kPiece - 1) / kPiece;
        if (jobs <= 1 || pieces < 2) {
            for (std::size_t k = 0; k < n; ++k) {
                hash_[k + 1] = Add(Multiply(hash_[k], kBase),
                                   Reduce(static_cast<std::uint64_t>(values[k])) + 1);
                power_[k + 1] = Multiply(power_[k], kBase);
            }
            return;
        }
        // Each piece is hashed as if it began the sequence...
        const auto hashPiece = [&](std::size_t piece) {
            const std::size_t end = std::min(n, (piece + 1) * kPiece);
            for (std::size_t k = piece * kPiece; k < end; ++k) {
                const std::uint64_t from = k == piece * kPiece ? 0 : hash_[k];
                const std::uint64_t power = k == piece * kPiece ? 1 : power_[k];
                hash_[k + 1] =
                    Add(Multiply(from, kBase), Reduce(static_cast<std::uint64_t>(values[k])) + 1);
                power_[k + 1] = Multiply(power, kBase);
            }
        };
        RunOnJobs(static_cast<int>(pieces), jobs,
                  [&](int piece) { hashPiece(static_cast<std::size_t>(piece)); });
        // ... then moved behind what comes before it: hash(before + piece) =
        // hash(before) * base^|piece| + hash(piece). The pieces' ends in
        // order, then the lines inside each piece from its start's values.
        std::vector<std::uint64_t> startHash(pieces, 0);
        std::vector<std::uint64_t> startPower(pieces, 1);
        for (std::size_t piece = 1; piece < pieces; ++piece) {
            const std::size_t start = piece * kPiece;
            const std::size_t end = std::min(n, start + kPiece);
            startHash[piece] = hash_[start];
            startPower[piece] = power_[start];
            hash_[end] = Add(Multiply(hash_[start], power_[end]), hash_[end]);
            power_[end] = Multiply(power_[start], power_[end]);
        }
        const auto movePiece = [&](std::size_t piece) {
            const std::size_t start = piece * kPiece;
            const std::size_t end = std::min(n, start + kPiece);
            for (std::size_t k = start + 1; k < end; ++k) {
                const std::uint64_t power = power_[k];
                hash_[k] = Add(Multiply(startHash[piece], power), hash_[k]);
                power_[k] = Multiply(startPower[piece], power);
            }
        };
        RunOnJobs(static_cast<int>(pieces) - 1, jobs,
                  [&](int piece) { movePiece(static_cast<std::size_t>(piece) + 1); });
    }
    // The hash of values [from, from + length), below 2^61 - 1.
    std::uint64_t Of(int from, int length) const {
        const auto f = static_cast<std::size_t>(from);
        const auto t = f + static_cast<std::size_t>(length);
        return Add(hash_[t], kModulus - Multiply(hash_[f], power_[t - f]));
    }

private:
    // Arithmetic modulo the Mersenne prime 2^61 - 1, through the compiler's
    // 128-bit integers (GCC and Clang).
    __extension__ using Wide = unsigned __int128;
    static constexpr std::size_t kPiece = std::size_t{1} << 16;
    static constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
    static constexpr std::uint64_t kBase = 1000003;
    static std::uint64_t Reduce(std::uint64_t v) {
        const std::uint64_t r = (v & kModulus) + (v >> 61);
        return r >= kModulus - 1 ? r - (kModulus - 1) : r;  // leaves room for the +1
    }
    static std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t sum = a + b;
        return sum >= kModulus ? sum - kModulus : sum;
    }
    static std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
        const Wide product = static_cast<Wide>(a) * b;
        const auto low = static_cast<std::uint64_t>(product & kModulus);
        const auto high = static_cast<std::uint64_t>(product >> 61);
        return Add(low, high);
    }
    std::unique_ptr<std::uint64_t[]> hash_;
    std::unique_ptr<std::uint64_t[]> power_;
};

}  // namespace twinscope
