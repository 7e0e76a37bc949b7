/*
 * Extends a shape in place, so equal shapes with different period numbers differ.
 */
#include "core/ShapeRepeats.h"

#include "engine/Shape.h"

namespace twinscope {

void AppendRepeatMark(std::string& shape, std::size_t period) {
    // An empty shape becomes the mark alone, without a leading blank.
    if (!shape.empty())
        shape += ' ';
    shape += kEscapeMark;
    shape += 'R';
    shape += std::to_string(period);
}

}  // namespace twinscope
