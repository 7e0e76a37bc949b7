// Folder runs: File > Open Folder analyses every source file below a folder
// on a worker thread, and the classes list then stands where the match list
// stood. Selecting a class shows its first two copies in the split panes,
// each in its own file. Load and the multi-file run bring the match list back.

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "app/gui/ClassesView.h"
#include "app/gui/Dialogs.h"
#include "app/gui/FolderRun.h"
#include "app/gui/ListingText.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Unit1.h"
#include "core/ListingFile.h"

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
void ShowCopy(ListingView* pane, const FolderAnalysis& analysis, const ClonePlace& copy,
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
    pane->ColourRange(selection.start, selection.length, kCopyColour);
    pane->PlaceCaret(selection.start);
    pane->ScrollRows(firstRow - pane->FirstVisibleRow() - 4);
}

QString PlaceText(const FolderAnalysis& analysis, const ClonePlace& copy) {
    return ShownFileName(analysis, copy.file) + ":" + QString::number(copy.firstLine) + "-" +
           QString::number(copy.lastLine);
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

    FolderBusy = new QProgressBar(StatusBar);
    FolderBusy->setObjectName("FolderBusy");
    FolderBusy->setAccessibleName("Analysing the folder");
    FolderBusy->setRange(0, 0);  // busy: no known end
    FolderBusy->setMaximumWidth(120);
    StatusBar->addPermanentWidget(FolderBusy);
    FolderBusy->hide();

    Folder = new FolderRun(this);
    connect(Folder, &FolderRun::Finished, this,
            [this](std::shared_ptr<const FolderAnalysis> analysis) {
                FolderBusy->hide();
                FileOpenFolder->setEnabled(true);
                if (!folderRunOvertaken_) {
                    ShowFolderClasses(std::move(analysis));
                }
            });
    connect(Folder, &FolderRun::Failed, this, [this](const QString& message) {
        FolderBusy->hide();
        FileOpenFolder->setEnabled(true);
        if (!folderRunOvertaken_) {
            SetStatusText(std::string());
        }
        Dialogs().ErrorBox(this, message.toStdString());
    });
}

void TForm1::OpenFolderClick() {
    if (Folder->Running()) {
        return;
    }
    const std::optional<std::string> folder = Dialogs().FolderName(this);
    if (!folder) {
        return;
    }
    folderRunOvertaken_ = false;
    Folder->Start(*folder);
    FileOpenFolder->setEnabled(false);
    FolderBusy->show();
    SetStatusText("Analysing " + *folder + " ...");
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
    SetStatusText(std::to_string(FolderClasses->classes.size()) + " clone classes in " +
                  std::to_string(FolderClasses->files.size()) + " files");
}

void TForm1::LeaveFolderView() {
    if (Folder != nullptr && Folder->Running()) {
        folderRunOvertaken_ = true;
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
    ShowCopy(RE1, *FolderClasses, clones.copies[0], Sel1);
    ShowCopy(RE2, *FolderClasses, clones.copies[1], Sel2);
    SetStatusText((PlaceText(*FolderClasses, clones.copies[0]) + " & " +
                   PlaceText(*FolderClasses, clones.copies[1]))
                      .toStdString());
}
