// The names of chosen translated lines, each lexed once on its own from the
// state a file starts in: the copies of shape classes overlap and repeat, so
// that describing their renamings would otherwise lex the same line many
// times over.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Shape.h"

namespace twinscope {

class ShapeLineNames {
public:
    struct Wanted {
        int entry = 0;
        ShapeLanguage language = ShapeLanguage::C;
    };
    // Lexes each wanted entry (below entries, in entry order, each once) in
    // its language, on up to jobs threads; textOf(k) is entry k's text,
    // called from several threads at once. Holds views of nothing outside
    // itself.
    ShapeLineNames(std::size_t entries, const std::vector<Wanted>& wanted,
                   const std::function<std::string_view(int entry)>& textOf, int jobs);

    // Entry k's identifiers in line order (into names, cleared first), when
    // it was lexed in language and leaves nothing open for the next line.
    bool Find(int entry, ShapeLanguage language, std::vector<std::string_view>& names) const;

private:
    struct Line {
        std::uint32_t firstName = 0;  // in its piece's names
        std::uint32_t names = 0;
        ShapeLanguage language = ShapeLanguage::C;
        bool leavesRest = false;
    };
    struct Piece {
        std::string bytes;              // the names one after another
        std::vector<std::size_t> ends;  // where each name ends in bytes
    };
    std::vector<int> lineOf_;  // per entry: its index in lines_, or -1
    std::vector<Line> lines_;
    std::size_t linesPerPiece_ = 1;
    std::vector<Piece> pieces_;
};

}  // namespace twinscope
