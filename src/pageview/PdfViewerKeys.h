// Qt keys as Windows virtual-key codes, the codes the viewer's key signal
// carries. One table holds every translation.
#pragma once

#include <Qt>

// 0 for a key that has no virtual-key code (or none that anyone asks for).
// The keypad modifier tells the numeric pad's keys from the main keyboard's.
int windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
