// Allocation failures anywhere in a run, on the caller's thread or on any
// worker: the run ends with one error line and exit status 2 (or, where a
// step can do without the memory, with its normal output), never an abort.
// This executable replaces the global allocation functions so that one chosen
// allocation throws std::bad_alloc.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"

namespace {

// Replaces every global operator new and delete so that a run of the command-line program can be
// made to fail at one chosen allocation. Each replaced new goes through Allocate, which numbers
// the calls across all threads and throws when the number equals failAt. RunIn resets the counter,
// arms failAt, calls Run and disarms it again. The test first runs with no failure to learn how
// many allocations there are, then repeats the run once for each number up to that count.
std::atomic<long> allocations{0};
std::atomic<long> failAt{0};  // 0: no failure
std::atomic<bool> failedOnWorker{false};
// Written once at the start of the test, before Run can start a worker, so the threads only read
// it.
std::thread::id mainThread;

void* Allocate(std::size_t size, std::size_t align) {
    // fetch_add returns the old value, so numbering starts at 1 and failAt 0 matches no
    // allocation. Each number goes to one thread only, so at most one allocation per run is made
    // to fail.
    const long n = allocations.fetch_add(1) + 1;
    if (n == failAt.load()) {
        failedOnWorker = std::this_thread::get_id() != mainThread;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which the check below would take for exhausted memory, while
    // operator new must return a non-null pointer even for size 0.
    if (size == 0)
        size = 1;
    // The plain forms pass align 0 and so take the malloc branch. aligned_alloc gets a size
    // rounded up to a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 =
    // 128.
    void* p = align <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(align, (size + align - 1) / align * align);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align));
}
// The forms that return nullptr in place of raising (temporary buffers use
// them), so that every allocation and release goes through the same pair.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would call std::terminate, so an injected failure
    // has to become nullptr here.
    try {
        return Allocate(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, static_cast<std::size_t>(align));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, static_cast<std::size_t>(align));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Memory from malloc and from aligned_alloc is both released with free, so the delete forms can
// ignore the size and alignment they are given.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace twinscope::cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs with allocation failAt of the run failing (0: none); the test's own
// buffers are reserved first, so that every counted allocation is the run's.
Outcome RunIn(const fs::path& dir, const std::vector<std::string>& args, long fail = 0) {
    Outcome o;
    o.out.reserve(1 << 20);
    o.err.reserve(1 << 16);
    Streams streams;
    streams.writeOut = [&](std::string_view text) { o.out += text; };
    streams.writeErr = [&](const std::string& text) { o.err += text; };
    const std::string program = (dir / "bin" / "twinscope-cli").string();
    // The count restarts before failAt is armed; a count left over from the previous run could
    // otherwise hit the chosen number too early.
    allocations = 0;
    failedOnWorker = false;
    failAt = fail;
    o.status = Run(args, program, "test", streams);
    // Disarmed before returning, so that allocations made by the test's own checks cannot fail.
    failAt = 0;
    return o;
}

// A few files with copies in and across them, enough for every worker.
fs::path MakeTree() {
    const fs::path dir = fs::temp_directory_path() /
                         ("twinscope-oom-" + std::to_string(static_cast<long>(::getpid())));
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "config");
    for (int f = 0; f < 6; ++f) {
        std::string text;
        for (int block = 0; block < 4; ++block) {
            // File 2, block 3 gives the name f23. The bodies differ only by block % 2, so blocks 0
            // and 2 are copies of each other, as are 1 and 3, in all six files.
            text += "int f" + std::to_string(f * 10 + block) + "(int a, int b)\n{\n";
            for (int line = 0; line < 8; ++line)
                text += "    a += b * " + std::to_string(line) + " + values[" +
                        std::to_string(block % 2) + "];\n";
            text += "    return a;\n}\n";
        }
        std::FILE* out = std::fopen((dir / "src" / ("f" + std::to_string(f) + ".c")).c_str(), "w");
        std::fputs(text.c_str(), out);
        std::fclose(out);
    }
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("HOME", dir.c_str(), 1);
    return dir;
}

TEST(OutOfMemory, AnyFailedAllocationEndsTheRunWithAnErrorNotAnAbort) {
    mainThread = std::this_thread::get_id();
    const fs::path dir = MakeTree();
    for (const bool shape : {false, true}) {
        std::vector<std::string> args{"-q",           "--no-git", "--no-config", "-j",  "4",
                                      "--min-tokens", "0",        "--format",    "json"};
        if (shape)
            args.emplace_back("--shape");
        args.push_back((dir / "src").string());
        const Outcome clean = RunIn(dir, args);
        ASSERT_EQ(clean.status, 0) << clean.err;
        // Read before the next RunIn sets the counter back to zero.
        const long total = allocations.load();
        int outOfMemory = 0;
        int onWorkers = 0;
        for (long n = 1; n <= total; ++n) {
            const Outcome o = RunIn(dir, args, n);
            // Status 0 means the run did without the memory, or its threads made fewer than n
            // allocations this time; either way the output must equal that of the undisturbed run.
            if (o.status == 0) {
                EXPECT_EQ(o.out, clean.out) << "allocation " << n;
                continue;
            }
            EXPECT_EQ(o.status, kExitError) << "allocation " << n;
            EXPECT_EQ(o.err.rfind("twinscope-cli: ", 0), 0U) << o.err;
            // The first newline must be the last character, so there is exactly one line. For
            // empty text both sides are npos and equal; the prefix check above catches that case.
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
            if (o.err.find("out of memory") != std::string::npos) {
                ++outOfMemory;
                onWorkers += failedOnWorker ? 1 : 0;
            }
        }
        // Without these two counts the loop would also pass if no failure had ever been reported
        // as out of memory, or none on a worker.
        EXPECT_GT(outOfMemory, 0);
        EXPECT_GT(onWorkers, 0) << "no failure was injected into a worker";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace twinscope::cli
