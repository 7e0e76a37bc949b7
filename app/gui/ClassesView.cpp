/*
 * Builds the texts that describe clone classes and their copies, and fills the class list with
 * them. Row texts are assembled from place texts, which in turn use file names cut down to the
 * part below the run's folder. Rows are added in class order, so a row number doubles as an index
 * into the run's classes.
 */
#include "app/gui/ClassesView.h"

#include <algorithm>

#include "app/gui/FolderRun.h"

namespace twinscope {

QString ShownFileName(const FolderAnalysis& analysis, int file) {
    // An index outside the file list gives an empty name instead of an error.
    if (file < 0 || static_cast<std::size_t>(file) >= analysis.files.size()) {
        return QString();
    }
    const std::string& name = analysis.files[static_cast<std::size_t>(file)];
    std::string prefix = analysis.folder;
    // Trailing slashes are reduced to a single one, so "/p/src//" becomes "/p/src/" and
    // "/p/src/a.c" is shown as "a.c". The final slash also keeps "/p/src2/a.c" from counting as
    // below "/p/src"; such a name is shown whole.
    while (prefix.size() > 1 && prefix.back() == '/') {
        prefix.pop_back();
    }
    prefix += '/';
    const bool below = name.compare(0, prefix.size(), prefix) == 0;
    return QString::fromLocal8Bit(below ? name.substr(prefix.size()) : name);
}

QString CopyPlaceText(const FolderAnalysis& analysis, const ClonePlace& copy) {
    QString text = ShownFileName(analysis, copy.file) + ":" + QString::number(copy.firstLine) + "-";
    // The second file name appears just when the copy ends in a different file.
    if (copy.lastFile != copy.file) {
        text += ShownFileName(analysis, copy.lastFile) + ":";
    }
    return text + QString::number(copy.lastLine);
}

QString ClassRowText(const CloneClassPlaces& clones, const FolderAnalysis& analysis) {
    const char* const unit = clones.tokenRun ? (clones.length == 1 ? " token, " : " tokens, ")
                                             : (clones.length == 1 ? " line, " : " lines, ");
    QString text =
        QString::number(clones.length) + unit + QString::number(clones.copies.size()) + " copies";
    if (clones.gapped) {
        text += ", gapped";
    }
    // A run by shapes states the count even when it is 0, unlike the gapped and stale notes, which
    // are left out when they do not apply.
    if (analysis.shape) {
        const auto renamed = std::count_if(clones.copies.begin(), clones.copies.end(),
                                           [](const ClonePlace& copy) { return !copy.identical; });
        text += ", " + QString::number(renamed) + " renamed";
    }
    if (!clones.copies.empty()) {
        text += ", " + CopyPlaceText(analysis, clones.copies.front());
    }
    return text;
}

ClassesView::ClassesView(QWidget* parent) : QListWidget(parent) {
    setObjectName("ClassesList");
    setAccessibleName("Clone classes");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void ClassesView::SetClasses(const FolderAnalysis& analysis) {
    clear();
    for (std::size_t k = 0; k < analysis.classes.size(); ++k) {
        // The stale table may have fewer entries than there are classes; a class beyond its end
        // counts as having no stale copies.
        QString text = ClassRowText(analysis.classes[k], analysis);
        // Copies whose files changed since a result was written.
        const auto stale = k < analysis.stale.size() ? std::count(analysis.stale[k].begin(),
                                                                  analysis.stale[k].end(), true)
                                                     : 0;
        if (stale > 0) {
            text += ", " + QString::number(stale) + " stale";
        }
        auto* item = new QListWidgetItem(text, this);
        item->setData(Qt::AccessibleTextRole, item->text());
        item->setToolTip(item->text());  // a narrow list cuts the place short
    }
}

// Asks for the selection and not the current row, because a row stays current after
// clearSelection() and would still look chosen.
int ClassesView::SelectedClass() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

}  // namespace twinscope
