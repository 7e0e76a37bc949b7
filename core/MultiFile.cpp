#include "core/MultiFile.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include "core/ListingFile.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/LineCutter.h"
#include "engine/Listing.h"
#include "engine/Text.h"
#include "engine/WorkerPool.h"

namespace twinscope {

namespace {

// Calls keep(line, physical) for every non-blank line of bytes, cut by the
// rule of LineCutter.h, with its 1-based physical line number; returns the
// number kept.
template <typename Keep>
int ForEachNonBlankLine(std::string_view bytes, Keep keep) {
    int kept = 0;
    int physical = 0;
    ForEachLine(bytes, [&](std::string_view line) {
        ++physical;
        if (!IsBlankText(line)) {
            keep(line, physical);
            ++kept;
        }
    });
    return kept;
}

// One file read and cut, waiting to be joined: its header row, then its
// lines; nothing when it has no lines.
struct FileLines {
    StringList lines;
    std::vector<int> fileLines;
    std::exception_ptr error;
};

// A buffer of file bytes larger than this is not kept for the next file.
constexpr std::size_t kLargestKeptBuffer = std::size_t{1} << 22;

void ReadLinesInto(const std::string& name, const ContentOverlay* overlay, FileLines& f,
                   std::string& buffer) {
    if (overlay) {
        if (const auto text = overlay->find(name); text != overlay->end()) {
            AppendLinesOfFile(name, text->second, f.lines, f.fileLines);
            return;
        }
    }
    // A FIFO fed by a program would never end.
    RequireRegularFile(name);
    ReadFileBytesInto(name, buffer);
    AppendLinesOfFile(name, buffer, f.lines, f.fileLines);
    if (buffer.capacity() > kLargestKeptBuffer)
        std::string().swap(buffer);
}

// buffer: the reading thread's room for the file's bytes.
FileLines ReadFileLines(const std::string& name, const ContentOverlay* overlay,
                        std::string& buffer) {
    FileLines f;
    try {
        std::string header;
        header.reserve(name.size() + 2);
        header += "0 ";
        header += name;
        // The joined listing is numbered afresh: room for the numbers now
        // spares a copy of all its lines then.
        f.lines.KeepRoomInFront(kNumberingRoom);
        f.lines.Append(header);
        ReadLinesInto(name, overlay, f, buffer);
        if (f.fileLines.empty())
            f.lines.Clear();
    } catch (...) {
        f.error = std::current_exception();
    }
    return f;
}

// Reads the files on pooled threads and the caller's, each taking the next
// unread file, and hands them out in list order. The caller reads too
// while the file it asks for is still unclaimed, so it never sits idle
// behind a file no thread has begun.
class ParallelReader {
public:
    ParallelReader(const std::vector<std::string>& names, int helpers,
                   const ContentOverlay* overlay)
        : names_(names),
          overlay_(overlay),
          results_(names.size()),
          done_(names.size(), false),
          helpers_(
              helpers, [](void* reader) { static_cast<ParallelReader*>(reader)->Work(); }, this) {}
    ~ParallelReader() {
        // Each helper stops after the file in hand, also when the caller
        // leaves early with an error; helpers_ then waits for them.
        const std::lock_guard lock(mutex_);
        next_ = names_.size();
    }
    FileLines Take(std::size_t k) {
        std::unique_lock lock(mutex_);
        while (!done_[k]) {
            if (next_ <= k) {
                const std::size_t mine = next_++;
                lock.unlock();
                FileLines f = ReadFileLines(names_[mine], overlay_, ownBuffer_);
                lock.lock();
                results_[mine] = std::move(f);
                done_[mine] = true;
                continue;
            }
            ready_.wait(lock);
        }
        return std::move(results_[k]);
    }

private:
    void Work() {
        std::string buffer;
        for (;;) {
            std::size_t k = 0;
            {
                const std::lock_guard lock(mutex_);
                if (next_ >= names_.size())
                    return;
                k = next_++;
            }
            FileLines f = ReadFileLines(names_[k], overlay_, buffer);
            {
                const std::lock_guard lock(mutex_);
                results_[k] = std::move(f);
                done_[k] = true;
            }
            ready_.notify_all();
        }
    }

    const std::vector<std::string>& names_;
    const ContentOverlay* overlay_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<FileLines> results_;
    std::vector<bool> done_;
    std::size_t next_ = 0;
    std::string ownBuffer_;  // the caller's
    // Last, so destroyed first: waits for the helpers that began.
    PooledHelp helpers_;
};

}  // namespace

int AppendNonBlankLines(std::string_view bytes, StringList& lines, std::vector<int>& fileLines) {
    // The lines take at most the file's bytes: one block holds them. With
    // room in front of each line, at most one line more than line feeds,
    // whose bytes no line keeps.
    std::size_t size = bytes.size();
    if (const std::size_t room = lines.RoomInFront(); room > 0) {
        const auto feeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        size += (room - 1) * feeds + room;
    }
    lines.ReserveBytes(size);
    return ForEachNonBlankLine(bytes, [&](std::string_view line, int physical) {
        lines.Append(line);
        fileLines.push_back(physical);
    });
}

void AppendLinesOfFile(const std::string& name, std::string_view bytes, StringList& lines,
                       std::vector<int>& fileLines) {
    try {
        AppendNonBlankLines(bytes, lines, fileLines);
    } catch (const LoadError&) {
        throw;
    } catch (const Error& e) {
        // A line too long for the list, say: the message names the file.
        throw LoadError("Cannot read " + name + ": " + e.what());
    }
}

JoinedListing JoinFiles(const std::vector<std::string>& names, bool multiFileBefore,
                        const JoinProgress& progress, int jobs, const ContentOverlay* overlay) {
    JoinedListing joined;
    joined.multiFile = multiFileBefore;
    const int count = static_cast<int>(names.size());
    for (const auto& name : names)
        joined.fileList.Append(name, kNoHeaderRow);

    const int threads = std::min(std::max(jobs, 1), count);
    std::optional<ParallelReader> reader;
    if (threads > 1)
        reader.emplace(names, threads - 1, overlay);
    std::string buffer;  // for the files read on this thread
    // The files in order, each kept until all are read; then joined at once,
    // on the run's threads, rather than appended one after the other.
    std::vector<StringList> parts;
    std::vector<int> partFiles;
    std::vector<std::vector<int>> partLines;
    std::vector<std::size_t> partRows{0};  // the first row of each part
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (progress)
            progress(i, count);
        FileLines f = reader ? reader->Take(k) : ReadFileLines(names[k], overlay, buffer);
        if (f.error)
            std::rethrow_exception(f.error);
        if (f.lines.Empty())
            continue;
        const auto headerRow = partRows.back();
        joined.fileList.PutTag(i, static_cast<int>(headerRow));
        if (!joined.multiFile)
            joined.multiFile = headerRow > 0;
        partRows.push_back(headerRow + static_cast<std::size_t>(f.lines.Count()));
        parts.push_back(std::move(f.lines));
        partFiles.push_back(i);
        partLines.push_back(std::move(f.fileLines));
    }
    reader.reset();
    // The lines and the rows need nothing of each other: each is made on
    // its own share of the threads.
    const std::size_t partCount = parts.size();
    RunSideBySide(
        jobs, [&] { joined.lines = StringList::Joined(parts, jobs); },
        [&] {
            // One row a line, kept for the whole run: no spare room.
            joined.rows.resize(partRows.back());
            constexpr std::size_t kPartsATask = 64;
            RunOnJobs(
                static_cast<int>((partCount + kPartsATask - 1) / kPartsATask), jobs, [&](int t) {
                    const std::size_t first = static_cast<std::size_t>(t) * kPartsATask;
                    for (std::size_t p = first; p < std::min(partCount, first + kPartsATask); ++p) {
                        RowOrigin* out = joined.rows.data() + partRows[p];
                        *out++ = {partFiles[p], 0};
                        for (const int line : partLines[p])
                            *out++ = {partFiles[p], line};
                        partLines[p] = {};
                    }
                });
        });
    return joined;
}

}  // namespace twinscope
