/*
 * Lets the user filter clone classes, select one and decide which two of its copies the panes
 * show. Rows of the class list, entries of the analysis and entries of the pane table share one
 * index, so they have to be replaced together and kept in the same order. A change of selection
 * refills the copies list and then announces the new panes; choosing a copy for a pane takes the
 * same two steps. The filter hides rows rather than removing them, which keeps the shared index
 * valid.
 */
#include "app/gui/ClassesBrowser.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/gui/ClassesView.h"
#include "app/gui/CopyPanes.h"
#include "app/gui/EditorLauncher.h"
#include "app/gui/FolderRun.h"

namespace twinscope {

namespace {

// Adding the action to owner is what makes its shortcut work there, and also puts it in the
// context menu of a widget that builds its menu from its actions. The owner is the parent and
// deletes the action.
QAction* AddAction(QWidget* owner, const QString& text, const QKeySequence& key,
                   Qt::ShortcutContext context) {
    auto* action = new QAction(text, owner);
    action->setShortcut(key);
    action->setShortcutContext(context);
    owner->addAction(action);
    return action;
}

}  // namespace

// Both indices must be valid, as they are used without a range check. The notes come in a fixed
// order: stale, renamed, then the pane.
QString CopyRowText(const FolderAnalysis& analysis, int classIndex, int copy,
                    const std::array<int, 2>& paneCopies) {
    const ClonePlace& place = analysis.classes[static_cast<std::size_t>(classIndex)]
                                  .copies[static_cast<std::size_t>(copy)];
    QString text = CopyPlaceText(analysis, place);
    if (analysis.Stale(static_cast<std::size_t>(classIndex), static_cast<std::size_t>(copy))) {
        text += ", stale";
    }
    if (!place.identical) {
        text += ", renamed";
        for (const std::string& renaming : place.renamings) {
            // Comparing addresses detects the first renaming, so it follows a blank and later ones
            // follow "; ". This works because the loop variable is a reference into the vector
            // itself.
            text += (&renaming == &place.renamings.front() ? " " : "; ") +
                    QString::fromStdString(renaming);
        }
    }
    if (paneCopies[0] == copy) {
        text += ", first pane";
    } else if (paneCopies[1] == copy) {
        text += ", second pane";
    }
    return text;
}

ClassesBrowser::ClassesBrowser(QWidget* parent) : QWidget(parent) {
    setObjectName("ClassesBrowser");
    setAccessibleName("Clone classes of the folder");
    filter_ = new QLineEdit(this);
    filter_->setObjectName("ClassesFilter");
    filter_->setAccessibleName("Filter the clone classes");
    filter_->setPlaceholderText(tr("Filter by path or code (Ctrl+F)"));
    filter_->setClearButtonEnabled(true);
    classes_ = new ClassesView(this);
    copies_ = new QListWidget(this);
    copies_->setObjectName("CopiesList");
    copies_->setAccessibleName("Copies of the class");
    copies_->setSelectionMode(QAbstractItemView::SingleSelection);
    copies_->setUniformItemSizes(true);
    // The menu is made of the actions added to this list further down, in the order they are
    // added.
    copies_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(classes_);
    split->addWidget(copies_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(filter_);
    layout->addWidget(split, 1);
    setTabOrder(filter_, classes_);
    setTabOrder(classes_, copies_);

    QAction* find = AddAction(this, tr("Find"), QKeySequence::Find, Qt::WindowShortcut);
    connect(find, &QAction::triggered, this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });
    QAction* clear = AddAction(filter_, tr("Clear"), Qt::Key_Escape, Qt::WidgetShortcut);
    connect(clear, &QAction::triggered, filter_, &QLineEdit::clear);
    // Down goes on to the classes that passed, at the first one of them.
    QAction* down = AddAction(filter_, tr("To the Classes"), Qt::Key_Down, Qt::WidgetShortcut);
    connect(down, &QAction::triggered, this, [this] {
        classes_->setFocus(Qt::TabFocusReason);
        int row = classes_->currentRow();
        // The current row can be one the filter has hidden, since hiding does not move it. The
        // search then starts from the top, and if no row is visible it ends at count() and the
        // selection is left alone.
        if (row < 0 || classes_->item(row)->isHidden()) {
            row = 0;
            while (row < classes_->count() && classes_->item(row)->isHidden()) {
                ++row;
            }
        }
        if (row < classes_->count()) {
            // ClearAndSelect is given because the row may already be current without being
            // selected, as after the filter cleared the selection.
            classes_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        }
    });
    connect(filter_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });

    ShowInFirstPane = AddAction(copies_, tr("Show in &First Pane"), Qt::Key_1, Qt::WidgetShortcut);
    ShowInSecondPane =
        AddAction(copies_, tr("Show in &Second Pane"), Qt::Key_2, Qt::WidgetShortcut);
    OpenInEditor = AddAction(copies_, tr("&Open in Editor"), Qt::Key_F4, Qt::WidgetShortcut);
    CopyPlaceAction = AddAction(copies_, tr("&Copy Place"), QKeySequence::Copy, Qt::WidgetShortcut);
    connect(ShowInFirstPane, &QAction::triggered, this, [this] { ChooseCopy(0, CurrentCopy()); });
    connect(ShowInSecondPane, &QAction::triggered, this, [this] { ChooseCopy(1, CurrentCopy()); });
    connect(OpenInEditor, &QAction::triggered, this, [this] { OpenCopy(CurrentCopy()); });
    // Rows are added in copy order, so the row number is the copy's index.
    connect(copies_, &QListWidget::activated, this,
            [this](const QModelIndex& index) { OpenCopy(index.row()); });
    connect(CopyPlaceAction, &QAction::triggered, this, [this] { CopyPlace(CurrentCopy()); });

    connect(classes_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The list is refilled before the signal, so that receivers find it matching the new
        // selection.
        FillCopies();
        emit PanesChanged();
    });
}

// Replaces the run and the state that depends on it. The analysis and the pane table change first,
// so a selection signal raised while the lists are cleared meets a table of the right size.
void ClassesBrowser::SetAnalysis(std::shared_ptr<const FolderAnalysis> analysis) {
    analysis_ = std::move(analysis);
    paneCopies_.assign(analysis_ ? analysis_->classes.size() : 0, {0, 1});
    // By now analysis_ is the new run while the class list still has the old rows. An unblocked
    // clear() would run ApplyFilter on that mix and could index past the new run's classes.
    const QSignalBlocker quiet(filter_);
    filter_->clear();
    copies_->clear();
    if (analysis_) {
        classes_->SetClasses(*analysis_);
    } else {
        classes_->clear();
    }
}

int ClassesBrowser::SelectedClass() const {
    return analysis_ ? classes_->SelectedClass() : -1;
}

// A class with fewer than two copies gives -1 even when it is selected; ChooseCopy relies on this
// to refuse it.
int ClassesBrowser::PaneCopy(int pane) const {
    const int selected = SelectedClass();
    if (selected < 0 || pane < 0 || pane > 1 ||
        analysis_->classes[static_cast<std::size_t>(selected)].copies.size() < 2) {
        return -1;
    }
    return paneCopies_[static_cast<std::size_t>(selected)][static_cast<std::size_t>(pane)];
}

// The pointer leads into the current analysis and must not be kept across SetAnalysis, which may
// release that run.
const ClonePlace* ClassesBrowser::SelectedCopy(int copy) const {
    const int selected = SelectedClass();
    if (selected < 0 || copy < 0) {
        return nullptr;
    }
    const auto& copies = analysis_->classes[static_cast<std::size_t>(selected)].copies;
    return static_cast<std::size_t>(copy) < copies.size() ? &copies[static_cast<std::size_t>(copy)]
                                                          : nullptr;
}

void ClassesBrowser::ChooseCopy(int pane, int copy) {
    if (PaneCopy(pane) < 0 || SelectedCopy(copy) == nullptr) {
        return;
    }
    std::array<int, 2>& panes = paneCopies_[static_cast<std::size_t>(SelectedClass())];
    const auto here = static_cast<std::size_t>(pane);
    if (panes[here] == copy) {
        return;
    }
    // Swaps instead of showing one copy twice: from {0, 1}, choosing copy 1 for the first pane
    // gives {1, 0}, whereas choosing copy 2 gives {2, 1}.
    if (panes[1 - here] == copy) {
        panes[1 - here] = panes[here];
    }
    panes[here] = copy;
    // The row texts name the panes, so they have to be rebuilt after the change.
    FillCopies();
    emit PanesChanged();
}

int ClassesBrowser::CurrentCopy() const {
    return copies_->currentRow();
}

void ClassesBrowser::OpenCopy(int copy) {
    const ClonePlace* place = SelectedCopy(copy);
    // The file index is checked here because it is about to be used on the run's file list.
    if (place == nullptr || place->file < 0 ||
        static_cast<std::size_t>(place->file) >= analysis_->files.size()) {
        return;
    }
    const QString path =
        QString::fromLocal8Bit(analysis_->files[static_cast<std::size_t>(place->file)]);
    // The qualification is needed: inside the class, the plain name means the QAction member and
    // hides the function.
    const QString error = twinscope::OpenInEditor(path, place->firstLine);
    emit Message(error.isEmpty()
                     ? tr("Opened %1 in the editor").arg(CopyPlaceText(*analysis_, *place))
                     : error);
}

void ClassesBrowser::CopyPlace(int copy) {
    const ClonePlace* place = SelectedCopy(copy);
    if (place == nullptr) {
        return;
    }
    const QString text = CopyPlaceText(*analysis_, *place);
    QGuiApplication::clipboard()->setText(text);
    emit Message(tr("Copied %1").arg(text));
}

int ClassesBrowser::ShownClassCount() const {
    int shown = 0;
    for (int row = 0; row < classes_->count(); ++row) {
        shown += classes_->item(row)->isHidden() ? 0 : 1;
    }
    return shown;
}

void ClassesBrowser::FillCopies() {
    const int selected = SelectedClass();
    // Read before clear(), which loses the current row. It is restored by number, so after a
    // change of class the same position is kept if the new class has that many copies.
    const int current = copies_->currentRow();
    copies_->clear();
    if (selected < 0) {
        return;
    }
    const auto& clones = analysis_->classes[static_cast<std::size_t>(selected)];
    const std::array<int, 2>& panes = paneCopies_[static_cast<std::size_t>(selected)];
    for (int copy = 0; copy < static_cast<int>(clones.copies.size()); ++copy) {
        auto* item = new QListWidgetItem(CopyRowText(*analysis_, selected, copy, panes), copies_);
        item->setData(Qt::AccessibleTextRole, item->text());
        item->setToolTip(item->text());
    }
    if (current >= 0 && current < copies_->count()) {
        copies_->setCurrentRow(current);
    }
}

// Runs on each change of the filter text and sets the visibility of every row afresh, so
// shortening the text brings rows back.
void ClassesBrowser::ApplyFilter() {
    if (!analysis_) {
        return;
    }
    const QString text = filter_->text();
    for (int row = 0; row < classes_->count(); ++row) {
        const bool shown = text.isEmpty() || Passes(static_cast<std::size_t>(row), text);
        classes_->item(row)->setHidden(!shown);
        // A hidden class must not stay selected, or the panes would go on showing it. Clearing the
        // selection empties the copies list and emits PanesChanged through the selection handler.
        // The class is not selected again when its row reappears.
        if (!shown && classes_->item(row)->isSelected()) {
            classes_->clearSelection();
        }
    }
}

// Tries the paths of the copies first and the code last. A copy that runs into another file passes
// by either name.
bool ClassesBrowser::Passes(std::size_t classIndex, const QString& text) const {
    for (const ClonePlace& copy : analysis_->classes[classIndex].copies) {
        if (ShownFileName(*analysis_, copy.file).contains(text, Qt::CaseInsensitive) ||
            ShownFileName(*analysis_, copy.lastFile).contains(text, Qt::CaseInsensitive)) {
            return true;
        }
    }
    // The run read the code on its own thread: nothing is read here.
    return classIndex < analysis_->code.size() &&
           analysis_->code[classIndex].contains(text, Qt::CaseInsensitive);
}

}  // namespace twinscope
