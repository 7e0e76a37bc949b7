// The clone classes of a folder run, one row per class in the run's order:
// its length, its copies and the place of its first copy.
#pragma once

#include <QListWidget>
#include <QString>
#include <string>
#include <vector>

#include "core/Clones.h"

namespace twinscope {

struct FolderAnalysis;

// "12 lines, 3 copies, src/a.c:10-21"; names are shown below folder. In a
// run by shapes the copies that differ from the first count too:
// "12 lines, 3 copies, 1 renamed, src/a.c:10-21".
QString ClassRowText(const CloneClassPlaces& clones, const FolderAnalysis& analysis);

// Where a copy lies: "src/a.c:10-21", or "src/a.c:98-src/b.c:3" for one
// that runs on into the next file.
QString CopyPlaceText(const FolderAnalysis& analysis, const ClonePlace& copy);

// A file of the run as the rows show it: the part below the folder.
QString ShownFileName(const FolderAnalysis& analysis, int file);

class ClassesView : public QListWidget {
    Q_OBJECT

public:
    explicit ClassesView(QWidget* parent = nullptr);
    // One row per class of analysis, the first one not selected.
    void SetClasses(const FolderAnalysis& analysis);
    // The row selected; -1 for none.
    int SelectedClass() const;
};

}  // namespace twinscope
