// The one look of every window of the reader: the Fusion style, the CJK font
// and one style sheet kept in the program's resources.
#pragma once

class QApplication;

// Sets style, font, palette and style sheet on the application. Call once,
// before the first window is made.
void applyApplicationLook(QApplication &app);

// The resources of the windows (style sheet, icons) are linked from a static
// library, where nothing else would pull them in.
void ensureFormResources();
