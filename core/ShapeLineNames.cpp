/*
 * Lexes the wanted lines in parallel and keeps their identifiers packed per piece, so that a
 * lookup needs no lexing. The constructor maps entries to lines and fixes the piece size before
 * the threads start; Find uses the same size to get from a line back to its piece.
 */
#include "core/ShapeLineNames.h"

#include <algorithm>

#include "engine/EngineJobs.h"

namespace twinscope {

ShapeLineNames::ShapeLineNames(std::size_t entries, const std::vector<Wanted>& wanted,
                               const std::function<std::string_view(int entry)>& textOf, int jobs) {
    lineOf_.assign(entries, -1);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        lineOf_[static_cast<std::size_t>(wanted[i].entry)] = static_cast<int>(i);
    lines_.resize(wanted.size());
    const std::size_t pieces = static_cast<std::size_t>(std::clamp(jobs, 1, 64)) * 4;
    // Rounded up: 20 wanted lines and 2 jobs aim at 8 pieces, which gives 3 lines each and 7
    // pieces. The minimum of 1 keeps the next division valid when nothing is wanted.
    linesPerPiece_ = std::max<std::size_t>(1, (wanted.size() + pieces - 1) / pieces);
    pieces_.resize((wanted.size() + linesPerPiece_ - 1) / linesPerPiece_);
    // Each piece writes only its own lines and names.
    RunOnJobs(static_cast<int>(pieces_.size()), jobs, [&](int p) {
        Piece& piece = pieces_[static_cast<std::size_t>(p)];
        const std::size_t begin = static_cast<std::size_t>(p) * linesPerPiece_;
        const std::size_t end = std::min(wanted.size(), begin + linesPerPiece_);
        ShapeOptions namesOnly;
        namesOnly.shape = false;
        LineShape shape;
        for (std::size_t i = begin; i < end; ++i) {
            const int k = wanted[i].entry;
            Line& line = lines_[i];
            line.language = wanted[i].language;
            ShapeState state;
            ShapeInto(textOf(k), ShapeSyntax::Of(line.language), state, shape, namesOnly);
            line.leavesRest = state.AtRest();
            line.firstName = static_cast<std::uint32_t>(piece.ends.size());
            line.names = static_cast<std::uint32_t>(shape.identifiers.size());
            for (const std::string& name : shape.identifiers) {
                piece.bytes += name;
                // An offset, not a view, because appending to bytes can move its storage.
                piece.ends.push_back(piece.bytes.size());
            }
        }
    });
}

// On false, names is left empty; true with no names means a line without identifiers. The views
// point into pieces_ and must not outlive this object.
bool ShapeLineNames::Find(int entry, ShapeLanguage language,
                          std::vector<std::string_view>& names) const {
    names.clear();
    const auto k = static_cast<std::size_t>(entry);
    if (k >= lineOf_.size() || lineOf_[k] < 0)
        return false;
    const auto i = static_cast<std::size_t>(lineOf_[k]);
    const Line& line = lines_[i];
    if (line.language != language || !line.leavesRest)
        return false;
    const Piece& piece = pieces_[i / linesPerPiece_];
    for (std::uint32_t n = line.firstName; n < line.firstName + line.names; ++n) {
        // With ends 2 and 5, the second name starts at 2 and has 3 bytes.
        const std::size_t from = n == 0 ? 0 : piece.ends[n - 1];
        names.emplace_back(piece.bytes.data() + from, piece.ends[n] - from);
    }
    return true;
}

}  // namespace twinscope
