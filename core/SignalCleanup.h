// Hidden temporary files that a signal ending the process must not leave
// behind. While one is registered, SIGHUP, SIGINT, SIGQUIT and SIGTERM, where
// they would end the process (their default action), are caught by a
// handler that removes every registered file and raises the signal again
// with its default action, so that the process ends as it would have.
// Signals that are ignored or handled by someone else are left alone: they
// do not end the process here, and the file's owner removes it as usual.
#pragma once

#include <string>

namespace twinscope {

class RemovedOnSignal {
public:
    // Takes one of a fixed number of places (a few writes at a time); with
    // none free, files are not registered (Covered() says so).
    RemovedOnSignal();
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    bool Covered() const { return slot_ >= 0; }
    // Before name is made in folder (a descriptor that stays open until
    // Forget): from now on a signal handler waits for Made before it looks.
    // The calling thread must hold the signals above blocked until Made.
    void Making(int folder, const std::string& name);
    // After the attempt: exists, whether name now is this process's file.
    void Made(bool exists);
    // The name is gone (renamed or removed); nothing to remove any more.
    void Forget();

private:
    int slot_ = -1;
};

}  // namespace twinscope
