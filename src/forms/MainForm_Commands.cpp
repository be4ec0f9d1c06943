/*
 * Gives TFormMain's toolbar, menu, hover and shortcut handlers empty bodies, so each call returns
 * at once with no effect on the form.
 */
#include "forms/MainForm.h"

void TFormMain::tbtnSearchClick() {}

void TFormMain::tbtnPrintClick() {}

void TFormMain::X1Click() {}

void TFormMain::tbtnHandClick() {}

void TFormMain::tbtnSelectClick() {}

void TFormMain::tbtnCopyClick() {}

void TFormMain::tbtnFindClick() {}

void TFormMain::tbtnZoomInClick() {}

void TFormMain::tbtnZoomOutClick() {}

void TFormMain::tbtnFitWindowClick() {}

void TFormMain::tbtnFitWidthClick() {}

void TFormMain::tbtnFirstClick() {}

void TFormMain::tbtnPrevClick() {}

void TFormMain::tbtnNextClick() {}

void TFormMain::tbtnLastClick() {}

void TFormMain::tbtnToPageClick() {}

void TFormMain::ToolButton17Click() {}

void TFormMain::tbtnHelpClick() {}

void TFormMain::tbtnAboutClick() {}

// The watched object passed in is ignored, as it is on leave.
void TFormMain::toolButtonMouseEnter(QObject *) {}

void TFormMain::toolButtonMouseLeave(QObject *) {}

// The flag is never written, so a shortcut counts as handled only if the caller already set it.
void TFormMain::ApplicationEvents2ShortCut(QKeyEvent *, bool &) {}
