// A core source that reaches into the engine's own parts: refused by the
// include check, and not found by the compiler on the core's include path.
#include "engine/internal/Parallel.h"
