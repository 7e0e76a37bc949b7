// The allocation functions of twinscope-cli: the standard ones, except that
// a large block (a listing's lines, a table of line classes, a suffix array)
// asks the kernel for huge pages where it offers them on request. A run
// touches hundreds of megabytes of fresh memory, and one page fault for
// 2 MiB instead of one for every 4 KiB takes most of the kernel's share of
// the run's time. Small blocks stay as they are: a huge page half used would
// only add to the peak memory.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = kHugePage;

void* Allocate(std::size_t size) {
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            if (size >= kLargeBlock) {
                const auto at = reinterpret_cast<std::uintptr_t>(block);
                const std::uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
                const std::uintptr_t end = (at + size) & ~(kHugePage - 1);
                // Advice only: where huge pages are not to be had, nothing changes.
                if (end > begin)
                    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
            }
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
