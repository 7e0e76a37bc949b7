// Long texts made of independent pieces (the lines of a report, the entries
// of a JSON array), formatted on several threads and handed on in their
// order: the bytes are the same for any number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace twinscope {

// Appends the text of one piece to out (empty on each call). Called from
// several threads at once, each with its own out.
using PieceFormat = std::function<void(int piece, std::string& out)>;

// Formats pieces 0 .. count - 1 on up to jobs threads and hands each one's
// text to put, in order, on the calling thread. A batch of pieces is formatted while the batch
// before it is handed on, so that writing overlaps formatting and no more
// than two batches are held at once. With one job each piece is
// formatted and handed on in turn, without threads. An error of format or
// put is raised in the caller once no thread formats any more.
void WritePiecesInOrder(int count, int jobs, const PieceFormat& format,
                        const std::function<void(std::string_view)>& put);

// A list cut into pieces of perPiece items (the last may hold fewer), for
// WritePiecesInOrder over the items.
template <typename T>
class ListPieces {
public:
    ListPieces(std::span<const T> items, std::size_t perPiece)
        : items_(items), perPiece_(perPiece) {}
    int Count() const { return static_cast<int>((items_.size() + perPiece_ - 1) / perPiece_); }
    std::span<const T> Of(int piece) const {
        const std::size_t begin = static_cast<std::size_t>(piece) * perPiece_;
        return items_.subspan(begin, std::min(perPiece_, items_.size() - begin));
    }

private:
    std::span<const T> items_;
    std::size_t perPiece_;
};

}  // namespace twinscope
