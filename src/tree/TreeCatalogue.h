// The catalogue that the tree tabs, the builder and the search runner read.
#pragma once

#include <memory>

class Catalogue;
class CitedStandards;
class Replacements;

// The installation's catalogue (Catalogue::instance), unless another one was
// put in its place.
Catalogue &treeCatalogue();

// Puts a catalogue in the place of the installation's, for tests and tools
// that work on a catalogue of their own; null restores the installation's.
// The catalogue must outlive its use.
void setTreeCatalogue(Catalogue *catalogue);

// Which standards of the tree catalogue replace which, read once per
// catalogue; empty when the catalogue cannot tell.
const Replacements &treeReplacements();

// Every standard's number, edition and replacement in the tree catalogue,
// for resolving cited numbers; read once per catalogue, empty when it
// cannot tell.
std::shared_ptr<const CitedStandards> treeCitedStandards();
