// Save Report: every line of the match list as a line of a text file, the
// same bytes the command line writes (WriteReportLines serves both).
#include <optional>
#include <string>

#include "app/gui/Dialogs.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit1.h"
#include "app/gui/WaitCursor.h"
#include "core/Report.h"

void TForm1::FileReportClick() {
    const std::optional<std::string> path = dialogs_.SaveFileName(this);
    if (!path) {
        return;
    }
    const twinscope::WaitCursor wait;

    twinscope::ReportInput input;
    // The list's own pairs and writer: the report says what the list shows.
    input.matchPairs = &MatchList->Pairs();
    input.writer = MatchList->Writer();
    input.detector = State.Detector.get();
    input.multiFile = MultiFile;
    input.fileName = State.FileName;
    input.fileList = FileList ? &*FileList : nullptr;
    input.listing = SourceLines ? &*SourceLines : nullptr;
    input.rows = &RowOrigins;
    input.multiFileRun = MultiFileRun;
    // A failed write raises an error for the top level to show; through the
    // temporary file and rename an existing report stays as it was.
    twinscope::WriteFileAtomically(*path, twinscope::ReportText(input));
}
