// The multi-file run. (First body only: the dialog gives no names yet.)
#include "Dialogs.h"
#include "Unit1.h"
#include "WaitCursor.h"

std::vector<std::string> twinscope::RunMultiFileDialog(QWidget* /*parent*/) {
    return {};
}

void TForm1::MultiDialogClick() {
    (void)dialogs_.MultiFileNames(this);
}
