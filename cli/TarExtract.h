// Unpacks a tar stream (as `git archive --format=tar` writes it) below a
// folder, without a shell or a tar program, taking only what is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace twinscope::cli {

struct TarLimits {
    std::uint64_t maxFileBytes = std::uint64_t{1} << 30;  // one file's contents
    std::size_t maxEntries = 1'000'000;
    std::size_t maxNameBytes = 4096;
    std::size_t maxExtendedHeaderBytes = std::size_t{1} << 16;  // a pax header's records
};

// Takes the stream piece by piece (Feed, then Finish at its end) and creates
// its folders and regular files below root (an open folder, kept by the
// caller), modes 0700 and 0600, owned by this process. Symbolic links are
// made only when their target stays below root (relative, without leaving
// it on the way); others are passed over. Hard links, devices and the like
// are passed over too. Raises CliError (the reason only, for the caller to
// put behind its subject) for a damaged stream, an absolute name or one with
// a ".." part, an entry that would be made through a link or over another,
// and for a stream past the limits.
class TarExtractor {
public:
    explicit TarExtractor(int rootFd, TarLimits limits = {});
    ~TarExtractor();
    TarExtractor(const TarExtractor&) = delete;
    TarExtractor& operator=(const TarExtractor&) = delete;
    void Feed(std::string_view bytes);
    void Finish();

private:
    enum class State { Header, Extended, Data, Skip, End };
    void TakeHeader(std::string_view block);
    void TakeExtended(std::string_view records);
    void StartEntry(char type, const std::string& name, const std::string& link,
                    std::uint64_t size);
    void Skip(std::uint64_t bytes);

    int root_;
    TarLimits limits_;
    State state_ = State::Header;
    std::string pending_;          // bytes of a header block or an extended header not yet whole
    std::uint64_t remaining_ = 0;  // of the entry's data
    std::uint64_t padding_ = 0;    // after the data, to the next block
    int file_ = -1;                // the file being written
    std::size_t entries_ = 0;
    std::string nextPath_;  // from an extended header, for the entry that follows
    std::string nextLink_;
    bool nextSizeSet_ = false;
    std::uint64_t nextSize_ = 0;
};

}  // namespace twinscope::cli
