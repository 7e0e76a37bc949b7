#include "Shape.h"

#include "ShapeLexer.h"

namespace twinscope {

void ShapeInto(std::string_view line, ShapeFamily family, ShapeState& state, LineShape& out) {
    out.Clear();
    shape::LineLexer(line, family, state, out).Run();
}

LineShape ShapeOf(std::string_view line, ShapeFamily family, ShapeState& state) {
    LineShape out;
    ShapeInto(line, family, state, out);
    return out;
}

}  // namespace twinscope
