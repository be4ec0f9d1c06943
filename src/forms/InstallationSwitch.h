// Making an opened installation the one the whole reader shows, and asking
// the user for an installation folder.
#pragma once

#include <QString>

class QWidget;
struct OpenedInstallation;

// The folder chooser of "打开标准库…"; empty when the user cancels.
QString chooseInstallationFolder(QWidget *parent, const QString &startDir);

// From now on the catalogue, the documents' key, the application's title
// and every installation file come from opened (its catalogue is taken).
// The previous catalogue is freed here: whatever reads it (the tree tabs)
// must be gone first.
void makeInstallationCurrent(OpenedInstallation &opened);
