// The multi-file run: the names from the multi-file dialog are joined into
// one listing, a header line "0 " + name before the lines of every file that
// has any, and analysed like a single loaded file.
#include <QLabel>
#include <string>
#include <vector>

#include "app/gui/Dialogs.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit1.h"
#include "app/gui/WaitCursor.h"
#include "core/ListingRows.h"
#include "core/MultiFile.h"

void TForm1::MultiDialogClick() {
    const std::vector<std::string> names = dialogs_.MultiFileNames(this);
    // Cancelled, closed or returned empty: the listing, the views, the match
    // list, FileList, MultiFile and the split keep what they had.
    if (names.empty()) {
        return;
    }

    if (!FileList) {
        FileList.emplace();
    }
    FileList->Clear();
    for (const std::string& name : names) {
        FileList->Append(name, twinscope::kNoHeaderRow);
    }
    if (!SourceLines) {
        SourceLines.emplace();
    }
    SourceLines->Clear();
    SourceRE->clear();
    MatchList->Clear();
    Label1->hide();
    // The hourglass stays until the command ends, however it ends.
    const twinscope::WaitCursor wait;
    CloseSplit();
    // From here on the listing belongs to this run, even if a file turns out
    // to be unreadable: a report must not name the file of an older load.
    MultiFileRun = true;

    // An unreadable file ends the command here, with the views empty and
    // nothing analysed; the error goes to the top level. MultiFile keeps its
    // value then, since no new listing was formed.
    RowOrigins.clear();
    try {
        twinscope::JoinedListing joined = twinscope::JoinFiles(names, MultiFile);
        *SourceLines = std::move(joined.lines);
        *FileList = std::move(joined.fileList);
        RowOrigins = std::move(joined.rows);
        MultiFile = joined.multiFile;

        RunAnalysis(*SourceLines);
    } catch (...) {
        // As after a failed Load: no summary of an earlier run over the
        // emptied views.
        SetStatusText(std::string());
        throw;
    }
}
