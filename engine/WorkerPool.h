// Threads kept for the life of the process and lent to the engine's
// parallel steps, so that a step costs no thread starts: a run has dozens of
// steps, and each start (a stack to map, a thread to create, the stack given
// back when it ends) costs about as much as a short step's work.
#pragma once

#include <functional>

namespace twinscope {

// Offers help(context) to up to helpers pooled threads, each running it at
// most once, while the caller does its own share of the same work; the
// destructor withdraws what no thread has taken up and waits for the
// helpers that began. The caller waits only for work in hand, so a step run
// inside another step's helper cannot wait on threads that are all busy.
// The pool grows to the helpers asked for, as far as threads can be
// started (none at all: the caller does everything). help must not throw.
class PooledHelp {
public:
    using Help = void (*)(void* context);
    PooledHelp(int helpers, Help help, void* context);
    ~PooledHelp();  // waits for the helpers that began
    PooledHelp(const PooledHelp&) = delete;
    PooledHelp& operator=(const PooledHelp&) = delete;

    // Internal to the pool: the offer that the pool's threads take up.
    struct Offer {
        Help help = nullptr;
        void* context = nullptr;
        int left = 0;     // helpers that may still begin
        int running = 0;  // helpers that began and have not returned
        Offer* next = nullptr;
    };

private:
    Offer offer_;
    bool posted_ = false;
};

// Runs first on the caller and, with more than one job, second beside it on
// a pooled thread; second runs after first on the caller with one job or
// when no thread is free. Returns once both have run. An error of first is
// raised (and second then not begun, when no thread had begun it) before
// one of second.
void RunSideBySide(int jobs, const std::function<void()>& first,
                   const std::function<void()>& second);

}  // namespace twinscope
