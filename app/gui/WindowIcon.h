// The window's icon, drawn in code in the design of resources/twinscope.svg
// (the Qt build here has no SVG image plugin to load the file itself).
#pragma once

#include <QIcon>

namespace twinscope {

QIcon TwinscopeIcon();

}  // namespace twinscope
