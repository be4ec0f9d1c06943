// Every file of an installation is found from the executable's directory,
// never from the current directory.
#pragma once

#include <QString>
#include <optional>

// The directory of the running executable (needs a QCoreApplication).
QString executableDir();

// The catalogue stores document paths relative to the data directory,
// Windows style: "\folder\file.pdf". Turns such a path into a full path
// under dataDir, or nothing when it would lead outside dataDir (an absolute
// path, a drive letter, ".." steps that climb out).
std::optional<QString> resolveStoredPath(const QString &dataDir, const QString &storedPath);

// Files copied from Windows may differ in letter case from the names the
// catalogue stores. When path (under baseDir) names no file but one exists
// whose steps below baseDir differ only in letter case, that file; else
// nothing. The exact name always wins, and baseDir itself is taken as given.
std::optional<QString> findFileIgnoringCase(const QString &baseDir, const QString &path);
