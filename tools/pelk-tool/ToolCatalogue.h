// Opening an installation's catalogue for the catalogue commands.
#pragma once

#include "ToolContext.h"

#include <QString>
#include <memory>

class Catalogue;
class DatabaseError;

// The catalogue DIR/data/data.dat, opened with the settings' password. A
// missing file is reported as a ToolError.
std::unique_ptr<Catalogue> openCatalogue(const ToolContext &context, const QString &installDir);

// The wrapper's message followed by the engine's detail.
ToolError catalogueError(const DatabaseError &error);
