// Helpers of the window tests that run over the bundled sample library
// (the installation directory the build makes, PELK_BIN_DIR).
#pragma once

#include "catalogue/BookProvider.h"

#include <QString>
#include <memory>

inline const QString sampleDir = QStringLiteral(PELK_BIN_DIR);

// A standard file of the sample library, by file name.
inline QString sampleDocument(const char *name = "GB59001-2021.pdf")
{
    return sampleDir + QStringLiteral("/data/standards/") + QLatin1String(name);
}

// A catalogue record with just what opening a tab needs.
inline std::unique_ptr<BookRecord> bookData(qint32 id, const QString &name)
{
    auto data = std::make_unique<BookRecord>();
    data->ID = id;
    data->Name = name;
    return data;
}
