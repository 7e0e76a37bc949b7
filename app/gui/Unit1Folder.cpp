// Folder runs: File > Open Folder analyses every source file below a folder
// on a worker thread, and the classes list then stands where the match list
// stood. Selecting a class shows its first two copies in the split panes,
// each in its own file. Load and the multi-file run bring the match list back.

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

#include "app/gui/ClassesView.h"
#include "app/gui/Dialogs.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingText.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit1.h"
#include "core/ListingFile.h"
#include "engine/Text.h"

using namespace twinscope;

namespace {

const QColor kCopyColour(0, 0, 255);

// Copies the geometry and visibility of the match list to the classes list,
// which takes its place while a folder run is shown.
class SamePlace : public QObject {
public:
    SamePlace(QWidget* source, QWidget* follower) : QObject(follower), follower_(follower) {
        source->installEventFilter(this);
        follower->setGeometry(source->geometry());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            follower_->setGeometry(static_cast<QWidget*>(watched)->geometry());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* follower_;
};

// Loads the file of copy into pane and colours the copy's lines as a match
// is coloured, scrolled to show it with a few lines above.
// A stale copy (its file changed since a result was written) is shown
// where it was, not coloured: its lines may no longer be the copy's.
void ShowCopy(ListingView* pane, const FolderAnalysis& analysis, const ClonePlace& copy, bool stale,
              PaneSelection& selection) {
    selection = {};
    if (copy.file < 0 || static_cast<std::size_t>(copy.file) >= analysis.files.size()) {
        pane->clear();
        return;
    }
    const ListingFile file = ReadListingFile(analysis.files[static_cast<std::size_t>(copy.file)]);
    pane->SetListing(ListingText::Of(file.lines));
    // Physical lines are rows of the file's own listing; a copy that runs
    // into the next file is shown to the end of its first one.
    const int firstRow = copy.firstLine - 1;
    const int lastRow = copy.lastFile == copy.file ? copy.lastLine - 1 : file.lines.Count() - 1;
    const std::optional<int> start = pane->RowStart(firstRow);
    const std::optional<int> next = pane->RowStart(lastRow + 1);
    if (!start || !next) {
        return;  // the file changed since the run
    }
    selection = {*start, std::max(*next - 1 - *start, 0)};
    if (!stale) {
        pane->ColourRange(selection.start, selection.length, kCopyColour);
    }
    pane->PlaceCaret(selection.start);
    pane->ScrollRows(firstRow - pane->FirstVisibleRow() - 4);
}

QString PlaceText(const FolderAnalysis& analysis, const ClonePlace& copy, bool stale) {
    return ShownFileName(analysis, copy.file) + ":" + QString::number(copy.firstLine) + "-" +
           QString::number(copy.lastLine) + (stale ? " (stale)" : "");
}

}  // namespace

void TForm1::SetUpFolderRuns() {
    FileOpenFolder = new QAction(tr("Open &Folder…"), this);
    FileOpenFolder->setObjectName("FileOpenFolder");
    FileOpenFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    FileMenu->insertAction(MultiDialog, FileOpenFolder);
    connect(FileOpenFolder, &QAction::triggered, this,
            [this] { RunHandler(&TForm1::OpenFolderClick); });

    ClassesList = new ClassesView(Client);
    ClassesList->setFont(DupListBox->font());
    ClassesList->hide();
    new SamePlace(DupListBox, ClassesList);
    connect(ClassesList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunHandler(&TForm1::ShowSelectedClass); });
    // A split command refills the panes with the listing; in the folder view
    // they show the selected class again.
    for (QAction* action : {ActionSplitVertical, ActionSplitHorizontal}) {
        connect(action, &QAction::triggered, this, [this] {
            if (FolderViewShown()) {
                RunHandler(&TForm1::ShowSelectedClass);
            }
        });
    }
    for (QPushButton* button : {SplitVertButton, SplitHorizButton}) {
        connect(button, &QPushButton::clicked, this, [this] {
            if (FolderViewShown()) {
                RunHandler(&TForm1::ShowSelectedClass);
            }
        });
    }

    ActionShapeMatching = new QAction(tr("Shape &Matching"), this);
    ActionShapeMatching->setObjectName("ActionShapeMatching");
    ActionShapeMatching->setCheckable(true);
    ActionShapeMatching->setToolTip(tr("The next folder run also finds copies with renamed names"));
    ActionMenu->addAction(ActionShapeMatching);

    FolderBusy = new QProgressBar(StatusBar);
    FolderBusy->setObjectName("FolderBusy");
    FolderBusy->setAccessibleName("Analysing the folder");
    FolderBusy->setRange(0, 0);  // busy until the files are known
    FolderBusy->setMaximumWidth(120);
    StatusBar->addPermanentWidget(FolderBusy);
    FolderBusy->hide();
    FolderCancel = new QPushButton(tr("Cancel"), StatusBar);
    FolderCancel->setObjectName("FolderCancel");
    FolderCancel->setAccessibleName("Cancel the folder run");
    StatusBar->addPermanentWidget(FolderCancel);
    FolderCancel->hide();

    Folder = new FolderRun(this);
    connect(Folder, &FolderRun::Progress, this, [this](int done, int total) {
        if (total > 0) {
            FolderBusy->setRange(0, total);
            FolderBusy->setValue(done);
        }
    });
    connect(FolderCancel, &QPushButton::clicked, this, [this] {
        Folder->Cancel();
        FolderCancel->setEnabled(false);
        SetStatusText("Cancelling the folder run ...");
    });
    connect(Folder, &FolderRun::Finished, this,
            [this](std::shared_ptr<const FolderAnalysis> analysis) {
                EndFolderRunDisplay();
                if (!folderRunOvertaken_) {
                    ShowFolderClasses(std::move(analysis));
                }
            });
    connect(Folder, &FolderRun::Failed, this, [this](const QString& message) {
        EndFolderRunDisplay();
        if (!folderRunOvertaken_) {
            SetStatusText(message.toStdString());
        }
        Dialogs().ErrorBox(this, message.toStdString());
    });
    connect(Folder, &FolderRun::Cancelled, this, [this] {
        EndFolderRunDisplay();
        if (!folderRunOvertaken_) {
            SetStatusText("Folder run cancelled");
        }
    });
    SetUpResultFiles();
    setAcceptDrops(true);  // a folder or files dropped start a run
}

void TForm1::EndFolderRunDisplay() {
    FolderBusy->hide();
    FolderCancel->hide();
    FileOpenFolder->setEnabled(true);
    FileOpenResult->setEnabled(true);
}

void TForm1::OpenFolderClick() {
    if (Folder->Running()) {
        return;
    }
    const std::optional<std::string> folder = Dialogs().FolderName(this);
    if (!folder) {
        return;
    }
    FolderRequest request;
    request.folder = *folder;
    StartFolderRun(request);
}

bool TForm1::StartFolderRun(const FolderRequest& request) {
    FolderRequest run = request;
    // The threshold box as the next Load would take it; else the default.
    const int boxThreshold = StrToIntDef(ThresholdEdit->text().toStdString(), 0);
    run.threshold = boxThreshold > 1 ? boxThreshold : 5;
    run.shape = ActionShapeMatching->isChecked();
    const std::string subject = !run.folder.empty() ? run.folder
                                : run.files.size() == 1
                                    ? run.files.front()
                                    : std::to_string(run.files.size()) + " files";
    return StartFolderJob(
        [run](const FolderRunControl& control) { return AnalyseFolder(run, control); },
        "Analysing " + subject + " ...");
}

bool TForm1::StartFolderJob(const FolderRun::Job& job, const std::string& status) {
    if (!Folder->StartJob(job)) {
        return false;
    }
    folderRunOvertaken_ = false;
    FileOpenFolder->setEnabled(false);
    FolderBusy->setRange(0, 0);
    FolderBusy->reset();
    FolderBusy->show();
    FolderCancel->setEnabled(true);
    FolderCancel->show();
    FileOpenResult->setEnabled(false);
    SetStatusText(status);
    return true;
}

bool TForm1::FolderViewShown() const {
    return FolderClasses != nullptr;
}

void TForm1::ShowFolderClasses(std::shared_ptr<const FolderAnalysis> analysis) {
    FolderClasses = std::move(analysis);
    // The match list belongs to the listing on view, which no longer is.
    MatchList->Clear();
    DupListBox->hide();
    // The report writes match lines, which a folder run has none of.
    FileReport->setEnabled(false);
    ClassesList->SetClasses(*FolderClasses);
    ClassesList->show();
    std::size_t stale = 0;
    for (const std::vector<bool>& copies : FolderClasses->stale) {
        stale += static_cast<std::size_t>(std::count(copies.begin(), copies.end(), true));
    }
    SetStatusText(std::to_string(FolderClasses->classes.size()) + " clone classes in " +
                  std::to_string(FolderClasses->files.size()) + " files" +
                  (stale == 0 ? std::string()
                              : "; " + std::to_string(stale) + " copies changed since (stale)"));
}

void TForm1::LeaveFolderView() {
    if (Folder != nullptr && Folder->Running()) {
        // Its classes would not be shown: no need to wait for them.
        folderRunOvertaken_ = true;
        Folder->Cancel();
    }
    if (!FolderClasses) {
        return;
    }
    FolderClasses.reset();
    ClassesList->clear();
    ClassesList->hide();
    DupListBox->show();
    FileReport->setEnabled(true);
}

void TForm1::ShowSelectedClass() {
    if (!FolderClasses) {
        return;
    }
    const int row = ClassesList->SelectedClass();
    if (row < 0 || static_cast<std::size_t>(row) >= FolderClasses->classes.size()) {
        return;
    }
    const CloneClassPlaces& clones = FolderClasses->classes[static_cast<std::size_t>(row)];
    if (clones.copies.size() < 2) {
        return;
    }
    if (!State.SplitShown) {
        SplitVertButtonClick();
    }
    const auto at = static_cast<std::size_t>(row);
    const bool stale[2] = {FolderClasses->Stale(at, 0), FolderClasses->Stale(at, 1)};
    ShowCopy(RE1, *FolderClasses, clones.copies[0], stale[0], Sel1);
    ShowCopy(RE2, *FolderClasses, clones.copies[1], stale[1], Sel2);
    SetStatusText((PlaceText(*FolderClasses, clones.copies[0], stale[0]) + " & " +
                   PlaceText(*FolderClasses, clones.copies[1], stale[1]))
                      .toStdString());
}
