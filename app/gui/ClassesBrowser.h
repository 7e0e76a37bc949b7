// ClassesBrowser: the clone classes of a folder run with a filter box above
// them and, beside them, the copies of the class selected. The split panes
// show two copies of that class, the first and the second unless the user
// chose others (keys 1 and 2 on a copy, or its context menu); a copy opens in
// the user's editor (Enter, double-click, F4) or gives its place to the
// clipboard (Ctrl+C).
//
// Ctrl+F anywhere in the window goes to the filter while the browser is on
// view; Esc there clears it. A class passes the filter when the path of one
// of its copies below the folder, or the code of one of them, holds the
// text, in any case. The code is the run's (FolderAnalysis::code), read on
// its worker thread; a class without it passes by its paths only.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QListWidget;

namespace twinscope {

class ClassesView;
struct ClonePlace;
struct FolderAnalysis;

// A copy row: "src/b.c:3-8, renamed total → sum, second pane".
QString CopyRowText(const FolderAnalysis& analysis, int classIndex, int copy,
                    const std::array<int, 2>& paneCopies);

class ClassesBrowser : public QWidget {
    Q_OBJECT

public:
    explicit ClassesBrowser(QWidget* parent = nullptr);

    // The run to browse (nullptr: none); the filter is cleared, no class is
    // selected and every class shows its first two copies.
    void SetAnalysis(std::shared_ptr<const FolderAnalysis> analysis);

    QLineEdit* FilterBox() const { return filter_; }
    ClassesView* Classes() const { return classes_; }
    QListWidget* Copies() const { return copies_; }

    // The class selected; -1 for none.
    int SelectedClass() const;
    // The copy of the selected class that pane (0: first, 1: second) shows;
    // -1 without a class of two copies.
    int PaneCopy(int pane) const;
    // Shows copy in pane; the copy the pane showed goes to the other pane
    // when that one showed copy, so the two panes keep two copies.
    void ChooseCopy(int pane, int copy);
    // The copy row current in the copies list; -1 for none.
    int CurrentCopy() const;
    // Opens copy of the selected class in the editor (EditorLauncher.h);
    // an error goes to Message.
    void OpenCopy(int copy);
    // Puts the place of copy, as its row shows it, on the clipboard.
    void CopyPlace(int copy);
    // Classes the filter lets through.
    int ShownClassCount() const;

    QAction* ShowInFirstPane = nullptr;
    QAction* ShowInSecondPane = nullptr;
    QAction* OpenInEditor = nullptr;
    QAction* CopyPlaceAction = nullptr;

signals:
    // The class selected, or the copies its panes show, changed.
    void PanesChanged();
    // A line for the status bar.
    void Message(const QString& text);

private:
    // Copy copy of the selected class; nullptr for none.
    const ClonePlace* SelectedCopy(int copy) const;
    void ApplyFilter();
    void FillCopies();
    bool Passes(std::size_t classIndex, const QString& text) const;

    std::shared_ptr<const FolderAnalysis> analysis_;
    std::vector<std::array<int, 2>> paneCopies_;  // per class
    QLineEdit* filter_ = nullptr;
    ClassesView* classes_ = nullptr;
    QListWidget* copies_ = nullptr;
};

}  // namespace twinscope
