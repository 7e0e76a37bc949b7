// A CLI source that names an internal header through its folder, which the
// root include path would reach: refused by the include check.
#include "engine/private/engine/internal/Parallel.h"
