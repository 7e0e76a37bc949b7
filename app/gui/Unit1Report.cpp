// The duplicate report. (First body only: nothing is written yet.)
#include "Unit1.h"
#include "WaitCursor.h"

void TForm1::FileReportClick() {}
