// What the fuzz targets share: the keys of the sample installation and a
// private scratch directory for the files a target hands to a reader.
#pragma once

#include "platform/Settings.h"

#include <QByteArray>
#include <QString>

// The keys in the repository's data/pelk.conf, which the sample library
// (and so the seed corpora) is made with.
const InstallKeys &fuzzKeys();

// A directory of this process's own, created on first use and removed at
// exit: $TMPDIR/pelk-fuzz-XXXXXX.
QString fuzzScratchDir();

// Writes bytes to a file, replacing it; aborts when that fails (the
// target could test nothing).
void writeScratchFile(const QString &path, const QByteArray &bytes);

// Checks a text of the stored file the way the reader shows it: shown,
// as a tab caption and as a tool tip, no control or direction character
// is left, and the caption and tool tip stay short whatever the text.
void checkShownText(const QString &text);

// Ends the run as a finding: prints the message and aborts, so that the
// fuzzer keeps the input.
[[noreturn]] void fuzzFinding(const QString &message);
