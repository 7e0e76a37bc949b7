// WaitCursor: the hourglass for the life of a scope. The normal cursor comes
// back however the scope ends, an error included.
#pragma once

#include <QGuiApplication>

namespace twinscope {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace twinscope
