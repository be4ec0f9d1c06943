// Which installation folder the reader and pelk-tool use, and what makes a
// folder one. An installation is what `pelk-tool pack` writes; the program
// may run from a folder of its own (a package), so it is found by rules,
// not only beside the executable.
#pragma once

#include <QList>
#include <QString>

// A part of an installation that a folder lacks. An empty name stands for
// the folder itself (missing, not a folder, or unreadable).
struct MissingPart {
    QString name;            // "", "pelk.conf", "data/data.dat" or "fibr.dll"
    bool unreadable = false; // there, but cannot be read
    bool outside = false;    // a link to a file outside the installation
    bool operator==(const MissingPart &) const = default;
};

// Empty when dir holds an installation's settings file and catalogue, both
// readable; else what is missing, the folder itself first.
QList<MissingPart> missingInstallationParts(const QString &dir);
bool isInstallation(const QString &dir);
// "DIR is not a PELK installation: no pelk.conf, data/data.dat unreadable".
QString describeMissingParts(const QString &dir, const QList<MissingPart> &missing);

enum class InstallationSource { None, CommandLine, ExecutableDir, Remembered, PackagedSample };

// The folders to look at, in the order they count. Empty: none of that kind.
struct InstallationCandidates {
    QString commandLine;    // named by the user: taken even when it is no installation
    QString executableDir;  // taken when it holds an installation
    QString remembered;     // the one last opened through the menu, when it still is one
    QString packagedSample; // the sample library installed with the package, when there
};

struct InstallationChoice {
    InstallationSource source = InstallationSource::None;
    QString dir; // cleaned; empty with None
};

InstallationChoice findInstallation(const InstallationCandidates &candidates);

// The candidates of this process: the executable's folder, the remembered
// one and the packaged sample; commandLine as given.
InstallationCandidates installationCandidates(const QString &commandLine = {});

// The sample library of the package, found from the executable's folder the
// way the package lays them out (bin/ and share/pelk/sample).
QString packagedSampleDir();

// The user's own settings (QStandardPaths), never inside an installation.
QString rememberedInstallation();
void rememberInstallation(const QString &dir);

// The installation this process shows: every file the reader reads is
// found from here. Until set (or set empty), the executable's folder.
QString currentInstallation();
void setCurrentInstallation(const QString &dir);
