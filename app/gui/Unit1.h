// TForm1: the main window. Its handlers carry the whole flow of the program:
// start-up (construction and the first activation), Load and the analysis run,
// the split views and the match display, the multi-file run, the report, Help
// and Exit.
//
// The handlers are split by concern over several files, all of them members
// of this one class:
//   Unit1.cpp           creation, activation, resize, Help, Exit, close
//   Unit1Run.cpp        LoadButtonClick, RunAnalysis
//   Unit1Views.cpp      split views, shared scroll bar, match display
//   Unit1MultiFile.cpp  the multi-file run
//   Unit1Report.cpp     the duplicate report
//
// Ownership: the window owns SourceLines, FileList, the three comment-rule
// lists and (through State) the Detector. The detector holds its own copy of
// the rules (a shared, immutable CommentRules made from the lists). The
// window's Dialogs are borrowed: their creator keeps them alive longer than
// the window.
//
// Values that a single window program would keep process-wide (Threshold,
// FileName, LineStep, ...) live in State, one per window, so that tests can
// create as many windows as they like.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/Anchors.h"
#include "app/gui/SplitLayout.h"
#include "core/Analysis.h"
#include "core/MultiFile.h"
#include "engine/DupDetector.h"
#include "engine/StringList.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;

namespace Ui {
class TForm1;
}
namespace twinscope {
class ClassesBrowser;
class ClassesView;
class Dialogs;
struct FolderAnalysis;
struct FolderRequest;
struct FolderRunControl;
class FolderRun;
class ListingView;
class MatchListModel;
}  // namespace twinscope

// How the program was started: where it lies (the settings file and the help
// file are looked for beside it) and its command-line parameters.
struct LaunchInfo {
    std::string programPath;
    // Parameters after the program itself (T=..., F=...).
    std::vector<std::string> parameters;
    // When set, this settings file (if it exists; "" for none) is read instead
    // of the one found by looking beside the program and in the user's config
    // folder. Tests use it so that no file on the machine affects them.
    std::optional<std::string> settingsPath;
};

// The values of one run of the program (one window).
struct FormState {
    int Threshold = 0;
    bool NaturalLanguage = false;
    std::string FileName;
    int LineStep = 0;
    bool SplitShown = false;
    bool VerticalSplit = false;
    std::string MatchFiles;
    std::unique_ptr<twinscope::DupDetector> Detector;
    // The detector's last run left no executable lines (its translation came
    // out empty). It then holds no lines, yet it has run: the next run resets
    // it like one that holds lines.
    bool DetectorRanEmpty = false;
};

// A coloured stretch of a pane: character offset and length (0: nothing).
// Size and minimum size of the main window on a desktop (the virtual screen
// over all monitors) of the given size: 9/10 and 4/5 of it, truncated.
struct WindowBounds {
    QSize size;
    QSize minimum;
};
WindowBounds WindowBoundsFor(QSize desktop);

struct PaneSelection {
    int start = 0;
    int length = 0;
    bool operator==(const PaneSelection&) const = default;
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and applies the settings file and the command line.
    // Errors raised here reach the caller (main shows them and ends).
    TForm1(const LaunchInfo& launch, twinscope::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Handlers (Unit1.cpp) ---
    // Once per window: threshold box, detector, start-up run of F=. Later
    // calls do nothing.
    void FormActivate();
    void FormResize();
    void HelpMenuClick();
    void FileExitMenuClick();
    // Releases what the window owns, in order. Called when the window closes.
    void FormClose();

    // --- Load and the analysis run (Unit1Run.cpp) ---
    void LoadButtonClick();
    void RunAnalysis(twinscope::StringList& listing);
    // SourceLines and RowOrigins from the one file at path (Load and the
    // start-up file); raises LoadError for anything but a text file.
    void ReadSingleListing(const std::string& path);
    // After BuildTranList: the detector holds no lines because every line was
    // left out, not because the listing's head gave no line number.
    bool TranslationCameOutEmpty(const twinscope::StringList& listing, int textColumn) const;
    // The shared analysis of listing (prepared in place) by the detector that
    // request.makeDetector makes ready. Sets State.LineStep, textColumn and
    // pairs; raises the errors as they came; false for a run that stopped
    // before matching (in silence, as the window does).
    bool AnalyseListing(twinscope::StringList& listing, twinscope::AnalysisRequest& request,
                        int& textColumn, std::vector<twinscope::MatchPair>& pairs);

    // --- Split views and match display (Unit1Views.cpp) ---
    void SplitVertButtonClick();
    void SplitHorizButtonClick();
    void PlaceScrollBar();
    // newPosition: the position the bar is about to take; the bar still holds
    // the previous one.
    void VScrollBarScroll(int newPosition);
    void DupListBoxClick();
    void ColourBlock(twinscope::ListingView* pane, const std::string& firstLineNo,
                     const std::string& lastLineNo, PaneSelection& selection);
    // The tooltip of match line row: its whole text, and the physical
    // places of both copies ("a.c:120–131 ↔ b.c:40–51") where they are known.
    QString MatchToolTip(int row) const;
    // The split part of FormResize; called only while SplitShown.
    void ApplySplitResizeRule();
    // Back to the single view (Load and the multi-file run, before they
    // build the new listing). Also hides Label1.
    void CloseSplit();

    // --- Multi-file run and report (Unit1MultiFile.cpp, Unit1Report.cpp) ---
    void MultiDialogClick();
    void FileReportClick();

    // --- Folder runs and their clone classes (Unit1Folder.cpp) ---
    // Asks for a folder and starts its run; refused while one is going.
    void OpenFolderClick();
    // The copies chosen of the selected class in the split panes.
    void ShowSelectedClass();
    // The classes list stands where the match list stood.
    bool FolderViewShown() const;
    // Starts a folder run of request (threshold and shape from the window);
    // false while one is going.
    bool StartFolderRun(const twinscope::FolderRequest& request);
    // Asks for a result file of twinscope-cli and shows its classes
    // (Unit1Result.cpp).
    void OpenResultClick();
    // Reads the result file at path on the folder run's thread and shows
    // its classes (its error in the error box and the status bar).
    void OpenResult(const std::string& path);

    // --- Access for the handlers' helpers and for tests ---
    twinscope::Dialogs& Dialogs() const { return dialogs_; }
    bool Activated() const { return activated_; }
    // The match list as plain lines, in order (written from its pairs).
    std::vector<std::string> MatchLines() const;
    std::string StatusText() const;
    void SetStatusText(const std::string& text);
    // Width and height of the client area (the central widget).
    QSize ClientSize() const;
    // Where the help file is looked for, in order.
    std::vector<std::string> HelpFileCandidates() const;

    // Window members besides the components.
    FormState State;
    bool MultiFile = false;
    // The listing came from the multi-file run (a Load clears it): the report
    // then names the one contributing file even while MultiFile is false.
    bool MultiFileRun = false;
    PaneSelection Sel1;
    PaneSelection Sel2;
    // Rule lists are declared before SourceLines/FileList and State is
    // released explicitly first, so the detector never outlives them.
    std::optional<twinscope::StringList> BlockCommentRules;
    std::optional<twinscope::StringList> AppendedCommentRules;
    std::optional<twinscope::StringList> WholeLineCommentRules;
    std::optional<twinscope::StringList> SourceLines;
    std::optional<twinscope::StringList> FileList;
    // Where each row of SourceLines came from (file index, physical line),
    // for the places a match line names; empty when unknown.
    std::vector<twinscope::RowOrigin> RowOrigins;

    // Components, named as their objectName.
    QWidget* Client = nullptr;
    twinscope::ListingView* SourceRE = nullptr;
    twinscope::ListingView* RE1 = nullptr;
    twinscope::ListingView* RE2 = nullptr;
    QListView* DupListBox = nullptr;
    twinscope::MatchListModel* MatchList = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* ThresholdEdit = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* SplitVertButton = nullptr;
    QPushButton* SplitHorizButton = nullptr;
    QScrollBar* VScrollBar = nullptr;
    QStatusBar* StatusBar = nullptr;

    QMenu* FileMenu = nullptr;
    QAction* FileLoadMenu = nullptr;
    QAction* MultiDialog = nullptr;
    QAction* FileReport = nullptr;
    QAction* FileOpenFolder = nullptr;
    QAction* FileOpenResult = nullptr;
    QAction* ActionShapeMatching = nullptr;  // checked: the next folder run finds renamed copies
    QPushButton* FolderCancel = nullptr;
    twinscope::ClassesBrowser* ClassesPanel = nullptr;
    twinscope::ClassesView* ClassesList = nullptr;  // in ClassesPanel
    twinscope::FolderRun* Folder = nullptr;
    QProgressBar* FolderBusy = nullptr;
    // The last folder run shown; nullptr before one.
    std::shared_ptr<const twinscope::FolderAnalysis> FolderClasses;
    QAction* FileExitMenu = nullptr;
    QMenu* ActionMenu = nullptr;
    QAction* ActionSplitVertical = nullptr;
    QAction* ActionSplitHorizontal = nullptr;
    QAction* HelpMenu = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Folders or files dropped on the window start a folder run (Unit1Drop.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildComponents();
    void SetUpFolderRuns();
    void SetUpResultFiles();
    // The paths on the command line that are no T=/F= parameters: a folder
    // or files for a folder run at start-up; the others are reported.
    void TakeCommandLinePaths(const std::vector<std::string>& parameters);
    // Run once the window is first activated: a folder, or files.
    std::vector<std::string> startupPaths_;
    void StartupFolderRun();
    void EndFolderRunDisplay();
    // Starts job on the folder run's thread with the progress bar, Cancel
    // and status; false while a run is going.
    bool StartFolderJob(
        const std::function<twinscope::FolderAnalysis(const twinscope::FolderRunControl&)>& job,
        const std::string& status);
    void ShowFolderClasses(std::shared_ptr<const twinscope::FolderAnalysis> analysis);
    // Back to the match list (a new listing is loaded).
    void LeaveFolderView();
    // The folder run going was overtaken by a listing loaded meanwhile.
    bool folderRunOvertaken_ = false;
    void SetAccessibleNames();
    void ConnectHandlers();
    // Connections of the views' own signals (match list, scroll bar);
    // defined in Unit1Views.cpp with the handlers they drive.
    void ConnectViewHandlers();
    // The common steps of both split commands, with the panes' new places.
    void ShowSplit(bool vertical, const twinscope::SplitPanes& panes);
    void ApplyStartupConfiguration(const LaunchInfo& launch);
    void CreateDetector();
    void StartupRun();
    // Replaces the match list with the detector's match lines, pairs.
    void ShowMatchList(std::vector<twinscope::MatchPair> pairs);
    // Runs a handler the way the top level would: an error that escapes it
    // is shown in the error box and the window goes on.
    void RunHandler(void (TForm1::*handler)());

    std::unique_ptr<Ui::TForm1> ui_;
    twinscope::Dialogs& dialogs_;
    std::string programPath_;
    bool activated_ = false;
    twinscope::AnchorLayout anchors_;
    QSize lastClientSize_;
};
