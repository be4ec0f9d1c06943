// What the user is told when reading the catalogue fails while the reader
// runs.
#pragma once

#include <QString>
#include <exception>

// A failure of the catalogue file names it and says it is damaged or
// unreadable, the wrapper's and the engine's own words after; any other
// failure is its what().
QString catalogueErrorMessage(const std::exception &error);
