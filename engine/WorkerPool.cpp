/*
 * Lends long-lived threads to steps that share out their work. Constructing a PooledHelp links its
 * own offer into a first-in, first-out list; waiting threads take offers from the head and run
 * them with the lock released. Destruction unlinks the offer and waits until its running count is
 * zero, so no thread still uses it when its memory goes. One mutex guards the list, the counts and
 * the thread vector.
 */
#include "engine/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/EngineJobs.h"

namespace twinscope {

namespace {

class WorkerPool {
public:
    // Never destroyed: a step still running on another thread when the
    // process ends would otherwise meet a pool that is gone. The threads
    // wait for work until then.
    static WorkerPool& Shared() {
        static WorkerPool* const pool = new WorkerPool;
        return *pool;
    }

    void Post(PooledHelp::Offer& offer) {
        std::unique_lock lock(mutex_);
        // Threads that cannot start leave their share to the caller.
        if (const int left = ThreadStartsLeft(); left >= 0)
            offer.left = std::min(offer.left, left);
        // The pool grows to the largest single request, not to the sum of them: with 3 threads and
        // 5 wanted, 2 more are asked for.
        const auto wanted = static_cast<std::size_t>(offer.left);
        if (threads_.size() < wanted)
            StartWorkers(threads_, static_cast<int>(wanted - threads_.size()),
                         [this](const std::stop_token&) { Serve(); });
        if (threads_.empty() || offer.left == 0)
            return;
        // Copied under the lock, since threads lower offer.left as soon as it is released.
        const int helpers = offer.left;
        offer.next = nullptr;
        *tail_ = &offer;
        // tail_ holds the address of the last next pointer, or of head_ when the list is empty, so
        // appending needs no special case.
        tail_ = &offer.next;
        lock.unlock();
        if (helpers == 1)
            wake_.notify_one();
        else
            wake_.notify_all();
    }

    void Withdraw(PooledHelp::Offer& offer) {
        std::unique_lock lock(mutex_);
        // Unlinking comes first, under the same lock, so that no further thread can begin while
        // this one waits.
        Unlink(offer);
        done_.wait(lock, [&] { return offer.running == 0; });
    }

private:
    WorkerPool() = default;

    // Takes offer off the list, if it is still there.
    void Unlink(PooledHelp::Offer& offer) {
        for (PooledHelp::Offer** at = &head_; *at != nullptr; at = &(*at)->next) {
            if (*at == &offer) {
                *at = offer.next;
                // Without this step back, the next Post would write into an offer that may no
                // longer exist.
                if (tail_ == &offer.next)
                    tail_ = at;
                return;
            }
        }
    }

    void Serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return head_ != nullptr; });
            PooledHelp::Offer& offer = *head_;
            if (--offer.left == 0)
                Unlink(offer);
            // Raised before the lock is released, so Withdraw finds a taken offer counted even
            // when it has left the list.
            ++offer.running;
            lock.unlock();
            offer.help(offer.context);
            lock.lock();
            // The offer must not be touched after this: its owner may destroy it once the lock is
            // free. All waiters share done_, and each checks its own count.
            if (--offer.running == 0)
                done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;  // an offer was posted
    std::condition_variable done_;  // a helper returned
    PooledHelp::Offer* head_ = nullptr;
    PooledHelp::Offer** tail_ = &head_;
    std::vector<std::jthread> threads_;
};

}  // namespace

PooledHelp::PooledHelp(int helpers, Help help, void* context) {
    offer_.help = help;
    offer_.context = context;
    offer_.left = helpers;
    if (helpers > 0) {
        WorkerPool::Shared().Post(offer_);
        posted_ = true;
    }
}

PooledHelp::~PooledHelp() {
    if (posted_)
        WorkerPool::Shared().Withdraw(offer_);
}

void RunSideBySide(int jobs, const std::function<void()>& first,
                   const std::function<void()>& second) {
    if (jobs <= 1) {
        first();
        second();
        return;
    }
    struct Second {
        explicit Second(const std::function<void()>& r) : run(r) {}
        const std::function<void()>& run;
        std::atomic<bool> taken{false};
        std::exception_ptr error;
        void RunOnce() {
            // The exchange lets just one of the two threads run second.
            if (taken.exchange(true))
                return;
            try {
                run();
            } catch (...) {
                error = std::current_exception();
            }
        }
    } aside(second);
    std::exception_ptr firstError;
    {
        // The inner block ends the helper's life before aside.error is read, so a pooled run has
        // finished by then.
        const PooledHelp helper(
            1, [](void* s) { static_cast<Second*>(s)->RunOnce(); }, &aside);
        try {
            first();
        } catch (...) {
            firstError = std::current_exception();
        }
        // Unless a thread has taken it up; after an error, not at all.
        if (firstError)
            aside.taken = true;
        else
            aside.RunOnce();
    }
    if (firstError)
        std::rethrow_exception(firstError);
    if (aside.error)
        std::rethrow_exception(aside.error);
}

}  // namespace twinscope
