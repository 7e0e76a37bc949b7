// Polynomial hashes of every prefix of a sequence of values, so that the
// hash of any stretch is two lookups: comparing or fingerprinting the copies
// of a block costs the same for one line or a million. (A run of one repeated
// line gives a class for every shift, each as long as the rest of the run;
// hashing their lines one by one would take the square of the run.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twinscope {

class PrefixHashes {
public:
    // values: any 64-bit numbers (reduced modulo the prime).
    explicit PrefixHashes(const std::vector<std::uint64_t>& values)
        : hash_(values.size() + 1, 0), power_(values.size() + 1, 1) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            hash_[k + 1] = Add(Multiply(hash_[k], kBase), Reduce(values[k]) + 1);
            power_[k + 1] = Multiply(power_[k], kBase);
        }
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
    std::vector<std::uint64_t> hash_;
    std::vector<std::uint64_t> power_;
};

}  // namespace twinscope
