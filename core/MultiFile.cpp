#include "core/MultiFile.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "core/ListingFile.h"
#include "engine/EngineJobs.h"
#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/LineCutter.h"
#include "engine/Listing.h"
#include "engine/Text.h"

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

// One file read and cut, waiting to be joined.
struct FileLines {
    StringList lines;
    std::vector<int> fileLines;
    std::exception_ptr error;
};

FileLines ReadFileLines(const std::string& name, const ContentOverlay* overlay) {
    FileLines f;
    try {
        if (overlay) {
            if (const auto text = overlay->find(name); text != overlay->end()) {
                AppendLinesOfFile(name, text->second, f.lines, f.fileLines);
                return f;
            }
        }
        // A FIFO fed by a program would never end.
        RequireRegularFile(name);
        const std::string bytes = ReadFileBytes(name);
        AppendLinesOfFile(name, bytes, f.lines, f.fileLines);
    } catch (...) {
        f.error = std::current_exception();
    }
    return f;
}

// Reads the files on worker threads, each taking the next unread file, and
// hands them out in list order.
class ParallelReader {
public:
    ParallelReader(const std::vector<std::string>& names, int jobs, const ContentOverlay* overlay)
        : names_(names), overlay_(overlay), results_(names.size()), done_(names.size(), false) {
        StartWorkers(workers_, jobs, [this](const std::stop_token& stop) { Work(stop); });
    }
    FileLines Take(std::size_t k) {
        // No thread could be started: the caller reads the files itself,
        // in the order it takes them.
        if (workers_.empty())
            return ReadFileLines(names_[k], overlay_);
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_[k]; });
        return std::move(results_[k]);
    }

private:
    void Work(const std::stop_token& stop) {
        for (;;) {
            std::size_t k = 0;
            {
                const std::lock_guard lock(mutex_);
                if (stop.stop_requested() || next_ >= names_.size())
                    return;
                k = next_++;
            }
            FileLines f = ReadFileLines(names_[k], overlay_);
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
    // Last, so destroyed first: each worker is asked to stop after the file in
    // hand and joined, also when the caller leaves early with an error.
    std::vector<std::jthread> workers_;
};

}  // namespace

int AppendNonBlankLines(std::string_view bytes, StringList& lines, std::vector<int>& fileLines) {
    // The lines take at most the file's bytes: one block holds them.
    lines.ReserveBytes(bytes.size());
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
        reader.emplace(names, threads, overlay);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (progress)
            progress(i, count);
        FileLines f = reader ? reader->Take(k) : ReadFileLines(names[k], overlay);
        if (f.error)
            std::rethrow_exception(f.error);
        if (f.lines.Empty())
            continue;
        const int headerRow = joined.lines.Count();
        std::string header;
        header.reserve(names[k].size() + 2);
        header += "0 ";
        header += names[k];
        joined.lines.Append(header);
        joined.lines.AppendAll(std::move(f.lines));
        joined.fileList.PutTag(i, headerRow);
        if (!joined.multiFile)
            joined.multiFile = headerRow > 0;
        joined.rows.push_back({i, 0});
        for (int line : f.fileLines)
            joined.rows.push_back({i, line});
    }
    // One row a line, kept for the whole run: no spare room.
    joined.rows.shrink_to_fit();
    return joined;
}

}  // namespace twinscope
