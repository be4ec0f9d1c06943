// The catalogue that the tree tabs, the builder and the search runner read.
#pragma once

class TDataBase;

// The installation's catalogue (TDataBase::Instance), unless another one was
// put in its place.
TDataBase &treeCatalogue();

// Puts a catalogue in the place of the installation's, for tests and tools
// that work on a catalogue of their own; null restores the installation's.
// The catalogue must outlive its use.
void setTreeCatalogue(TDataBase *catalogue);
