#include "core/SignalCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace twinscope {

namespace {

enum State : int { kFree, kTaken, kMaking, kRegistered };

// What the handler reads: plain data and lock-free atomics only.
struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::size_t kSlots = 16;
std::array<Slot, kSlots> gSlots;

constexpr std::array kSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};

extern "C" void RemoveAndEnd(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : gSlots) {
        int state = slot.state.load();
        // Another thread is between making the file and saying so; it holds
        // the signals blocked, so it finishes in a moment.
        while (state == kMaking)
            state = slot.state.load();
        if (state == kRegistered)
            ::unlinkat(slot.folder, slot.name, 0);
    }
    // SA_RESETHAND has put the default action back; the signal raised again
    // takes it once this handler returns.
    ::raise(signal);
    errno = savedErrno;
}

// The handler is in place while any slot is taken.
std::mutex gInstallMutex;
int gTaken = 0;
std::array<struct sigaction, kSignals.size()> gOld{};
std::array<bool, kSignals.size()> gInstalled{};

void Install() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        gInstalled[i] = false;
        if (::sigaction(kSignals[i], nullptr, &gOld[i]) != 0)
            continue;
        if ((gOld[i].sa_flags & SA_SIGINFO) != 0 || gOld[i].sa_handler != SIG_DFL)
            continue;  // ignored or somebody's handler: the process lives on
        struct sigaction catcher {};
        catcher.sa_handler = RemoveAndEnd;
        catcher.sa_flags = SA_RESETHAND;
        sigemptyset(&catcher.sa_mask);
        for (const int other : kSignals)
            sigaddset(&catcher.sa_mask, other);
        gInstalled[i] = ::sigaction(kSignals[i], &catcher, nullptr) == 0;
    }
}

void Uninstall() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction now {};
        if (gInstalled[i] && ::sigaction(kSignals[i], nullptr, &now) == 0 &&
            now.sa_handler == RemoveAndEnd)
            ::sigaction(kSignals[i], &gOld[i], nullptr);
        gInstalled[i] = false;
    }
}

}  // namespace

RemovedOnSignal::RemovedOnSignal() {
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (gSlots[i].state.compare_exchange_strong(expected, kTaken)) {
            slot_ = static_cast<int>(i);
            break;
        }
    }
    if (slot_ < 0)
        return;
    const std::lock_guard lock(gInstallMutex);
    if (gTaken++ == 0)
        Install();
}

RemovedOnSignal::~RemovedOnSignal() {
    if (slot_ < 0)
        return;
    {
        const std::lock_guard lock(gInstallMutex);
        if (--gTaken == 0)
            Uninstall();
    }
    gSlots[static_cast<std::size_t>(slot_)].state.store(kFree);
}

void RemovedOnSignal::Making(int folder, const std::string& name) {
    if (slot_ < 0 || name.size() > NAME_MAX)
        return;
    Slot& slot = gSlots[static_cast<std::size_t>(slot_)];
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(kMaking);
}

void RemovedOnSignal::Made(bool exists) {
    if (slot_ < 0)
        return;
    int expected = kMaking;  // else Making passed the name over
    gSlots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(
        expected, exists ? kRegistered : kTaken);
}

void RemovedOnSignal::Forget() {
    if (slot_ >= 0)
        gSlots[static_cast<std::size_t>(slot_)].state.store(kTaken);
}

}  // namespace twinscope
