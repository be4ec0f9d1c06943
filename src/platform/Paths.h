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

// The real place of path, with every link followed and every ".." taken
// away, when it exists and lies inside the real place of dir; nothing
// otherwise. The checks on paths compare texts: this is what keeps a link
// inside an installation from leading a read out of it.
std::optional<QString> realPathInside(const QString &dir, const QString &path);

// True when path, as written (links not followed), lies inside dir.
bool isNamedInside(const QString &dir, const QString &path);

// "PATH 位于安装文件夹之外，不能读取。": why a file of the installation was refused.
QString outsideInstallationMessage(const QString &path);
