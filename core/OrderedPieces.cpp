#include "core/OrderedPieces.h"

#include <algorithm>
#include <vector>

#include "engine/EngineJobs.h"
#include "engine/WorkerPool.h"

namespace twinscope {

namespace {

// Pieces per batch and job: enough for the threads to share the
// work evenly, few enough to keep the batches small.
constexpr int kPiecesPerJob = 4;

// The pieces in batches of size: the batch that begins at piece first is
// formatted into texts on jobs threads, then handed on from them.
class Batches {
public:
    Batches(int count, int jobs, const PieceFormat& format)
        : count_(count), jobs_(jobs), size_(jobs * kPiecesPerJob), format_(format) {}

    int Size() const { return size_; }
    void Format(std::vector<std::string>& texts, int first) const {
        texts.resize(static_cast<std::size_t>(size_));
        RunOnJobs(Length(first), jobs_, [&](int k) {
            std::string& text = texts[static_cast<std::size_t>(k)];
            text.clear();  // keeps its room for the next batch
            format_(first + k, text);
        });
    }
    void Put(const std::vector<std::string>& texts, int first,
             const std::function<void(std::string_view)>& put) const {
        for (int k = 0; k < Length(first); ++k)
            put(texts[static_cast<std::size_t>(k)]);
    }

private:
    int Length(int first) const { return std::min(size_, count_ - first); }
    int count_;
    int jobs_;
    int size_;
    const PieceFormat& format_;
};

}  // namespace

void WritePiecesInOrder(int count, int jobs, const PieceFormat& format,
                        const std::function<void(std::string_view)>& put) {
    if (jobs <= 1 || count <= 1) {
        std::string text;
        for (int piece = 0; piece < count; ++piece) {
            text.clear();
            format(piece, text);
            put(text);
        }
        return;
    }
    const Batches batches(count, jobs, format);
    std::vector<std::string> ready;
    std::vector<std::string> next;
    batches.Format(ready, 0);
    for (int first = 0; first < count; first += batches.Size()) {
        const int after = first + batches.Size();
        if (after < count)
            RunSideBySide(
                jobs, [&] { batches.Put(ready, first, put); },
                [&] { batches.Format(next, after); });
        else
            batches.Put(ready, first, put);
        std::swap(ready, next);
    }
}

}  // namespace twinscope
