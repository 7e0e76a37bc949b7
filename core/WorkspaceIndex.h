// An index of a workspace of files for analyses that follow each other, as
// an editor's changes come: what a run learns of each file (its non-blank
// lines, their translation with the file's comment rules, token counts and
// shapes, its ignored regions) is kept, keyed by the file and its contents,
// so that the next run reads and translates only the files that changed and
// joins the rest from the index before the lines are classed and grouped.
//
// The result is the one Analyse gives for the same request and contents,
// but for the prepared listing, which the index does not rebuild (listing
// stays empty), and the detectors' line classes: equal texts have equal
// classes, numbered by the index's tables in no order of the texts, which
// gives the same clone classes. Requests that the index does not serve this way (one file,
// a rule set over the whole listing, match lines, the prepared and
// makeDetector callbacks, a listing whose first line carries a number) go to
// Analyse as they are. Progress, phases and cancelling are Analyse's: all on
// the calling thread, progress before each file is refreshed, cancelling
// asked before each file is refreshed, between the files translated and
// numbered, and before each phase. A cancelled run keeps the files it has
// read and the translations it has numbered.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/Analysis.h"
#include "engine/LineClassTable.h"

namespace twinscope {

class WorkspaceIndex {
public:
    // What a result holds besides the classes, their places and figures,
    // the rows and the file list.
    enum class Detail {
        Full,    // as Analyse's: the detectors' entries, and in shape mode the renamings
        Places,  // no entries (TranList), no renamings (every copy identical):
                 // for a front end that shows where the copies lie, in less
                 // time and memory
        PlacesAndRenamings,  // Places, but in shape mode the entries and
                             // renamings too: what a front end that names
                             // the renamed names needs
    };
    explicit WorkspaceIndex(Detail detail = Detail::Full);
    ~WorkspaceIndex();
    WorkspaceIndex(const WorkspaceIndex&) = delete;
    WorkspaceIndex& operator=(const WorkspaceIndex&) = delete;

    // Analyse(request), with the files' contents from request.overlay and
    // from disk. A file on disk counts as unchanged while its size, times
    // and inode stay; an overlay text while its bytes stay.
    AnalysisResult Analyse(const AnalysisRequest& request);

    // Drops what is known of a file (deleted, or changed behind the index's back).
    void Forget(const std::string& name);
    void Clear();

    // What the last Analyse did, for benchmarks and logs.
    struct RunFigures {
        bool indexed = false;  // false: it went to Analyse
        int filesTranslated = 0;
        int filesKept = 0;
        bool regrouped = false;  // the classes came from the last run's and the change
    };
    const RunFigures& LastRun() const { return last_; }

    struct FileData;
    struct Grouping;

private:
    void Release(FileData& f);

    std::map<std::string, std::unique_ptr<FileData>, std::less<>> files_;
    std::string settingsKey_;  // what every entry was made with
    Detail detail_;
    std::unique_ptr<Grouping> grouping_;
    RunFigures last_;
    LineClassTable texts_;   // the translated lines' texts after their number fields
    LineClassTable shapes_;  // their shapes, in shape mode
};

}  // namespace twinscope
