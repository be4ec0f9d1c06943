// Builds an installation directory from a manifest: the encrypted catalogue
// data/data.dat with every page's text, the enciphered documents under
// data, the fallback document data/default, the branding file fibr.dll,
// pelk.conf, and the start page and help file when the manifest names them.
//
// Everything is built in a staging directory beside OUTDIR first; only a
// complete build is moved into place, so a failure leaves OUTDIR as it was.
#pragma once

#include "ToolContext.h"

#include <QString>

struct PackSummary {
    int books = 0;
    int pages = 0;
    int nodes = 0;
};

// Throws ToolError naming the item at fault.
PackSummary packInstallation(const ToolContext &context, const QString &manifestFile,
                             const QString &outDir);
