// Folder runs: File > Open Folder analyses every source file below a folder
// on a worker thread, and the classes list then stands where the match list
// stood. Selecting a class shows two of its copies in the split panes, each
// in its own file (ClassesBrowser.h). Load and the multi-file run bring the
// match list back.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>

#include "app/gui/ClassesBrowser.h"
#include "app/gui/ClassesView.h"
#include "app/gui/CopyPanes.h"
#include "app/gui/Dialogs.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit1.h"
#include "engine/Text.h"

using namespace twinscope;

namespace {

// Gives the classes browser the match list's place, which it takes while a
// folder run is shown, widened up to the shared scroll bar on its right: the
// place of a copy is long, and the space beside the list is free there.
class SamePlace : public QObject {
public:
    SamePlace(QWidget* source, QWidget* reach, QWidget* follower)
        : QObject(follower), source_(source), reach_(reach), follower_(follower) {
        source->installEventFilter(this);
        reach->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            Follow();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Follow() {
        QRect place = source_->geometry();
        place.setRight(std::max(place.right(), reach_->geometry().left() - 8));
        follower_->setGeometry(place);
    }

    QWidget* source_;
    QWidget* reach_;
    QWidget* follower_;
};

}  // namespace

void TForm1::SetUpFolderRuns() {
    FileOpenFolder = new QAction(tr("Open &Folder…"), this);
    FileOpenFolder->setObjectName("FileOpenFolder");
    FileOpenFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    FileMenu->insertAction(MultiDialog, FileOpenFolder);
    connect(FileOpenFolder, &QAction::triggered, this,
            [this] { RunHandler(&TForm1::OpenFolderClick); });

    ClassesPanel = new ClassesBrowser(Client);
    ClassesPanel->setFont(DupListBox->font());
    ClassesPanel->hide();
    ClassesList = ClassesPanel->Classes();
    new SamePlace(DupListBox, VScrollBar, ClassesPanel);
    connect(ClassesPanel, &ClassesBrowser::PanesChanged, this,
            [this] { RunHandler(&TForm1::ShowSelectedClass); });
    connect(ClassesPanel, &ClassesBrowser::Message, this,
            [this](const QString& text) { SetStatusText(text.toStdString()); });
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
    ClassesPanel->SetAnalysis(FolderClasses);
    ClassesPanel->show();
    std::size_t stale = 0;
    for (const std::vector<bool>& copies : FolderClasses->stale) {
        stale += static_cast<std::size_t>(std::count(copies.begin(), copies.end(), true));
    }
    std::string status =
        std::to_string(FolderClasses->classes.size()) + " clone classes in " +
        std::to_string(FolderClasses->files.size()) + " files" +
        (stale == 0 ? std::string()
                    : "; " + std::to_string(stale) + " copies changed since (stale)");
    // The walk's notes (git could not list the files, so ignored ones were
    // read too) say why the count may differ from what the user expects.
    for (const std::string& note : FolderClasses->notes) {
        status += "; " + note;
    }
    SetStatusText(status);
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
    ClassesPanel->SetAnalysis(nullptr);
    ClassesPanel->hide();
    DupListBox->show();
    FileReport->setEnabled(true);
}

void TForm1::ShowSelectedClass() {
    if (!FolderClasses) {
        return;
    }
    const int row = ClassesPanel->SelectedClass();
    const int first = ClassesPanel->PaneCopy(0);
    const int second = ClassesPanel->PaneCopy(1);
    if (row < 0 || first < 0 || second < 0) {
        return;
    }
    const CloneClassPlaces& clones = FolderClasses->classes[static_cast<std::size_t>(row)];
    const ClonePlace& copy1 = clones.copies[static_cast<std::size_t>(first)];
    const ClonePlace& copy2 = clones.copies[static_cast<std::size_t>(second)];
    if (!State.SplitShown) {
        SplitVertButtonClick();
    }
    const auto at = static_cast<std::size_t>(row);
    const bool stale1 = FolderClasses->Stale(at, static_cast<std::size_t>(first));
    const bool stale2 = FolderClasses->Stale(at, static_cast<std::size_t>(second));
    const std::optional<ShownCopy> shown1 = ShowCopy(*RE1, *FolderClasses, copy1, stale1, Sel1);
    const std::optional<ShownCopy> shown2 = ShowCopy(*RE2, *FolderClasses, copy2, stale2, Sel2);
    if (FolderClasses->shape && shown1 && shown2 && !stale1 && !stale2) {
        ColourChangedTokens(*RE1, *shown1, *RE2, *shown2, *FolderClasses);
    }
    SetStatusText((CopyPlaceText(*FolderClasses, copy1) + (stale1 ? " (stale)" : "") + " & " +
                   CopyPlaceText(*FolderClasses, copy2) + (stale2 ? " (stale)" : ""))
                      .toStdString());
}
