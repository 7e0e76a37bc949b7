// A main window for the tests of the split views and the match display: shown
// offscreen with fake dialogs, its client area sized as a test needs, and
// listings handed to the analysis run the way Load hands them over.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/ListingView.h"
#include "app/gui/Unit1.h"
#include "engine/StringList.h"
#include "tests/gui/FakeDialogs.h"

namespace twinscope::guitest {

// A listing of these lines, as a view or a run takes it.
inline StringList ListingOf(const std::vector<std::string>& lines) {
    StringList listing;
    for (const std::string& line : lines) {
        listing.Append(line);
    }
    return listing;
}

inline const QColor kBlue(0, 0, 255);

class ViewTestWindow {
public:
    explicit ViewTestWindow(QSize clientSize = QSize(1000, 600)) {
        LaunchInfo launch;
        launch.settingsPath = std::string();  // no settings file at all
        form = std::make_unique<TForm1>(launch, dialogs);
        form->setMinimumSize(0, 0);
        form->show();
        // Activation would come from the window system; the handler runs once.
        form->FormActivate();
        SetClientSize(clientSize);
    }

    // Resizes the window so that its client area gets the given size.
    void SetClientSize(QSize size) {
        const QSize frame = form->size() - form->ClientSize();
        form->resize(size + frame);
        QApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(form->ClientSize(), size, 2000);
    }

    // A listing as if loaded: closes the split and runs the analysis.
    void Load(const std::vector<std::string>& lines) {
        form->CloseSplit();
        form->MultiFile = false;
        form->SourceLines.emplace();
        for (const std::string& line : lines) {
            form->SourceLines->Append(line);
        }
        form->RunAnalysis(*form->SourceLines);
    }

    int MatchRow(const std::string& line) const {
        const auto& lines = form->MatchLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == line) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Makes a line of the match list current, as a click or a key would.
    void Select(int row) {
        QAbstractItemModel* model = form->DupListBox->model();
        form->DupListBox->setCurrentIndex(model->index(row, 0));
        QApplication::processEvents();
    }

    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

// Lines that are all different from each other: "v<i> = <7i>;".
inline std::vector<std::string> DistinctLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        // Appended, not "v" + ...: that trips GCC 12's -Wrestrict at -O3.
        std::string line = "v";
        line += std::to_string(i);
        line += " = ";
        line += std::to_string(7 * i);
        line += ';';
        lines.push_back(std::move(line));
    }
    return lines;
}

// Repeats length lines starting at 0-based index from at index to.
inline void CopyBlock(std::vector<std::string>& lines, int from, int to, int length) {
    for (int k = 0; k < length; ++k) {
        lines[static_cast<std::size_t>(to + k)] = lines[static_cast<std::size_t>(from + k)];
    }
}

// Rows holding at least one character of the colour; wholeRows tells whether
// every character of those rows has it.
inline QList<int> RowsColoured(const ListingView* pane, const QColor& colour,
                               bool* wholeRows = nullptr) {
    QList<int> rows;
    bool whole = true;
    const ListingText& text = *pane->Listing();
    for (const ListingView::ColourSpan& span : pane->ColourSpans()) {
        if (span.colour != colour) {
            continue;
        }
        for (int row = text.RowOfOffset(span.start); row < text.RowCount(); ++row) {
            const qsizetype start = text.RowStart(row);
            if (start >= span.end) {
                break;
            }
            bool any = false;
            bool all = true;
            for (qsizetype at = start; at < start + text.RowLength(row); ++at) {
                const bool match = pane->ColourAt(at) == colour;
                any = any || match;
                all = all && match;
            }
            if (any && !rows.contains(row)) {
                rows << row;
                whole = whole && all;
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    if (wholeRows) {
        *wholeRows = whole;
    }
    return rows;
}

// Rows with any character whose colour was set at all.
inline QList<int> RowsWithColourSet(const ListingView* pane) {
    QList<int> rows;
    const ListingText& text = *pane->Listing();
    for (const ListingView::ColourSpan& span : pane->ColourSpans()) {
        for (int row = text.RowOfOffset(span.start); row < text.RowCount(); ++row) {
            const qsizetype start = text.RowStart(row);
            if (start >= span.end) {
                break;
            }
            const qsizetype end = start + text.RowLength(row);
            if (std::max(start, span.start) < std::min(end, span.end) && !rows.contains(row)) {
                rows << row;
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every character of the rows carries an explicit black (a restored block),
// not merely the default colour.
inline bool RowsExplicitlyBlack(const ListingView* pane, const QList<int>& rows) {
    for (const int row : rows) {
        const qsizetype start = pane->Listing()->RowStart(row);
        for (qsizetype at = start; at < start + pane->Listing()->RowLength(row); ++at) {
            if (pane->ColourAt(at) != QColor(0, 0, 0)) {
                return false;
            }
        }
    }
    return true;
}

inline QList<int> RowRange(int first, int last) {
    QList<int> rows;
    for (int r = first; r <= last; ++r) {
        rows << r;
    }
    return rows;
}

inline int TopRow(const ListingView* pane) {
    return pane->verticalScrollBar()->value();
}

inline int RowStartOf(const ListingView* pane, int row) {
    return static_cast<int>(pane->Listing()->RowStart(row));
}

}  // namespace twinscope::guitest
