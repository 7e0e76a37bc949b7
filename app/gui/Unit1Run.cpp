// The Load command and the analysis run.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui/Dialogs.h"
#include "app/gui/ListingText.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit1.h"
#include "app/gui/WaitCursor.h"
#include "core/Analysis.h"
#include "core/ListingFile.h"
#include "core/RunText.h"
#include "engine/Listing.h"
#include "engine/Text.h"

using namespace twinscope;

namespace {

const char* const kWrapWarning =
    "Text contains some long lines which have wrapped and\r\n"
    "created some additional lines in the rich edit control.\r\n"
    "When jumping to the display of matched blocks of text,\r\n"
    "the colouring may in some cases be incorrectly offset.";

const char* const kNothingToCompare = ". No executable lines remain, so nothing was compared.";

// Lines a view shows, not counting the empty one after the final line break.
int ViewLineCount(const ListingView& view) {
    const int rows = view.RowCount();
    return view.RowText(rows - 1).isEmpty() ? rows - 1 : rows;
}

std::string ThresholdText(const QLineEdit& edit) {
    return edit.text().toStdString();
}

}  // namespace

void TForm1::LoadButtonClick() {
    const std::optional<std::string> chosen = dialogs_.OpenFileName(this);
    if (!chosen) {
        return;
    }
    State.FileName = *chosen;

    const std::string boxText = ThresholdText(*ThresholdEdit);
    if (!boxText.empty()) {
        const int v = StrToIntDef(boxText, 0);
        if (v > 1) {
            if (!State.Detector) {
                CreateDetector();
            }
            State.Detector->Reset(v);
            State.DetectorRanEmpty = false;
            State.Threshold = v;
        }
    }

    SourceRE->clear();
    MatchList->Clear();
    Label1->hide();
    const WaitCursor wait;
    CloseSplit();
    MultiFile = false;
    MultiFileRun = false;
    try {
        ReadSingleListing(State.FileName);
        RunAnalysis(*SourceLines);
    } catch (...) {
        // The summary of the previous run must not stand over what is on
        // view now.
        SetStatusText(std::string());
        throw;
    }
}

void TForm1::ReadSingleListing(const std::string& path) {
    if (!SourceLines) {
        SourceLines.emplace();
    }
    SourceLines->Clear();
    RowOrigins.clear();
    ListingFile file = ReadListingFile(path);
    *SourceLines = std::move(file.lines);
    RowOrigins = std::move(file.rows);
}

bool TForm1::TranslationCameOutEmpty(const twinscope::StringList& listing, int textColumn) const {
    // A head that gives no line number (a listing numbered from 0000)
    // translates nothing too, but that is no empty translation: the detector
    // then simply holds no lines, and the status text is the usual one.
    return !State.Detector->HasLines() && DupDetector::HeadLineNoWidth(listing, textColumn) > 0;
}

bool TForm1::AnalyseListing(twinscope::StringList& listing, twinscope::AnalysisRequest& request,
                            int& textColumn, std::vector<twinscope::MatchPair>& pairs) {
    // The window's silent stops and its head numbered 0, which translates
    // to nothing and still completes the run.
    request.stopUnnumbered = false;
    twinscope::AnalysisResult result;
    result.listing = std::move(listing);
    // The listing and the detector come back however the run ends.
    const auto takeBack = [&] {
        listing = std::move(result.listing);
        if (result.detector) {
            State.Detector = std::move(result.detector);
        }
    };
    try {
        twinscope::AnalyseListing(request, result);
    } catch (...) {
        takeBack();
        throw;
    }
    takeBack();
    if (result.stop.error) {
        std::rethrow_exception(result.stop.error);
    }
    State.LineStep = result.lineStep;
    textColumn = result.textColumn;
    pairs = std::move(result.matchPairs);
    return result.stop.reason == twinscope::StopReason::None ||
           result.stop.reason == twinscope::StopReason::NoExecutableLines;
}

void TForm1::RunAnalysis(twinscope::StringList& listing) {
    QElapsedTimer clock;
    clock.start();

    twinscope::AnalysisRequest request;
    request.prepared = [this](const twinscope::AnalysisResult& prepared) {
        SourceRE->SetListing(ListingText::Of(prepared.listing));
        if (prepared.listing.Count() < ViewLineCount(*SourceRE)) {
            dialogs_.MessageBox(this, "WARNING", kWrapWarning);
        }
    };
    request.makeDetector = [this] {
        if (!State.Detector) {
            CreateDetector();
        }
        int t = StrToIntDef(ThresholdText(*ThresholdEdit), -1);
        if (t < 2) {
            t = 3;
        }
        if (State.Detector->HasLines() || State.DetectorRanEmpty) {
            State.Detector->Reset(t);
        }
        return std::move(State.Detector);
    };
    int textColumn = 0;
    std::vector<twinscope::MatchPair> pairs;
    if (!AnalyseListing(listing, request, textColumn, pairs)) {
        return;
    }
    // A listing of nothing but comments leaves no lines to compare; the run
    // still completes, with an empty match list and a status text that says
    // so.
    const bool nothingToCompare = TranslationCameOutEmpty(listing, textColumn);
    State.DetectorRanEmpty = nothingToCompare;
    ShowMatchList(std::move(pairs));

    SplitVertButton->setEnabled(true);
    SplitHorizButton->setEnabled(true);
    ActionSplitVertical->setEnabled(true);
    ActionSplitHorizontal->setEnabled(true);

    const auto elapsed = static_cast<std::uint32_t>(clock.elapsed());
    std::string status = twinscope::StatusText(listing.Count(), elapsed);
    if (nothingToCompare) {
        status += kNothingToCompare;
    }
    SetStatusText(status);

    // Draw the views and the status bar before the handler returns.
    // Input waits for the handler to return, so a run never starts inside a run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
