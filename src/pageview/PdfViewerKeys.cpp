/*
 * Turns a Qt key into a Windows virtual-key code. Letters, digits and F1–F24 are computed from
 * their range in Qt's key enum; every other key is found in one table whose rows may need the
 * keypad modifier. A key that matches nothing gives 0.
 */
#include "pageview/PdfViewerKeys.h"

#include <array>

namespace
{

// One translation row. A Qt key may have two rows, one for the numeric pad and one for the main
// keyboard (Plus, Minus, Period, Slash, Enter), so the key alone is not unique.
struct KeyCode {
    int qtKey;
    bool keypad; // only with Qt::KeypadModifier
    int virtualKey;
};

// Letters and digits are ranges (below); everything else is listed here.
constexpr std::array keyTable{
    KeyCode{Qt::Key_Backspace, false, 0x08},
    KeyCode{Qt::Key_Tab, false, 0x09},
    KeyCode{Qt::Key_Backtab, false, 0x09},
    KeyCode{Qt::Key_Return, false, 0x0D},
    KeyCode{Qt::Key_Enter, false, 0x0D},
    KeyCode{Qt::Key_Shift, false, 0x10},
    KeyCode{Qt::Key_Control, false, 0x11},
    KeyCode{Qt::Key_Alt, false, 0x12},
    KeyCode{Qt::Key_Pause, false, 0x13},
    KeyCode{Qt::Key_CapsLock, false, 0x14},
    KeyCode{Qt::Key_Escape, false, 0x1B},
    KeyCode{Qt::Key_Space, false, 0x20},
    KeyCode{Qt::Key_PageUp, false, 0x21},
    KeyCode{Qt::Key_PageDown, false, 0x22},
    KeyCode{Qt::Key_End, false, 0x23},
    KeyCode{Qt::Key_Home, false, 0x24},
    KeyCode{Qt::Key_Left, false, 0x25},
    KeyCode{Qt::Key_Up, false, 0x26},
    KeyCode{Qt::Key_Right, false, 0x27},
    KeyCode{Qt::Key_Down, false, 0x28},
    KeyCode{Qt::Key_Print, false, 0x2C},
    KeyCode{Qt::Key_Insert, false, 0x2D},
    KeyCode{Qt::Key_Delete, false, 0x2E},
    KeyCode{Qt::Key_Meta, false, 0x5B},
    KeyCode{Qt::Key_Menu, false, 0x5D},
    // The numeric pad (with Qt::KeypadModifier).
    KeyCode{Qt::Key_Asterisk, true, 0x6A},
    KeyCode{Qt::Key_Plus, true, 0x6B},
    KeyCode{Qt::Key_Minus, true, 0x6D},
    KeyCode{Qt::Key_Period, true, 0x6E},
    KeyCode{Qt::Key_Slash, true, 0x6F},
    KeyCode{Qt::Key_Enter, true, 0x0D},
    KeyCode{Qt::Key_NumLock, false, 0x90},
    KeyCode{Qt::Key_ScrollLock, false, 0x91},
    // The main keyboard's punctuation (US layout, shifted or not).
    KeyCode{Qt::Key_Semicolon, false, 0xBA},
    KeyCode{Qt::Key_Colon, false, 0xBA},
    KeyCode{Qt::Key_Equal, false, 0xBB},
    KeyCode{Qt::Key_Plus, false, 0xBB},
    KeyCode{Qt::Key_Comma, false, 0xBC},
    KeyCode{Qt::Key_Less, false, 0xBC},
    KeyCode{Qt::Key_Minus, false, 0xBD},
    KeyCode{Qt::Key_Underscore, false, 0xBD},
    KeyCode{Qt::Key_Period, false, 0xBE},
    KeyCode{Qt::Key_Greater, false, 0xBE},
    KeyCode{Qt::Key_Slash, false, 0xBF},
    KeyCode{Qt::Key_Question, false, 0xBF},
    KeyCode{Qt::Key_QuoteLeft, false, 0xC0},
    KeyCode{Qt::Key_AsciiTilde, false, 0xC0},
    KeyCode{Qt::Key_BracketLeft, false, 0xDB},
    KeyCode{Qt::Key_BraceLeft, false, 0xDB},
    KeyCode{Qt::Key_Backslash, false, 0xDC},
    KeyCode{Qt::Key_Bar, false, 0xDC},
    KeyCode{Qt::Key_BracketRight, false, 0xDD},
    KeyCode{Qt::Key_BraceRight, false, 0xDD},
    KeyCode{Qt::Key_Apostrophe, false, 0xDE},
    KeyCode{Qt::Key_QuoteDbl, false, 0xDE},
};

} // namespace

// The ranges are checked before the table. Example: Key_C gives 0x41 + 2 = 0x43.
int windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    // Digits split on the modifier: Key_7 gives 0x67 on the pad and 0x37 otherwise.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? 0x60 : 0x30) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // A keypad entry wins over the main keyboard's entry for the same key.
    int mainKeyboard = 0;
    // Scans the whole table. A matching keypad row returns at once. A matching main-keyboard row
    // is only remembered, because a keypad row for the same key may come later.
    for (const KeyCode &entry : keyTable) {
        if (entry.qtKey != qtKey)
            continue;
        if (entry.keypad && keypad)
            return entry.virtualKey;
        // A keypad row is skipped when the modifier is absent. So Key_Asterisk without the
        // modifier matches no row and gives 0, while Key_Plus without it gives the main row's
        // 0xBB.
        if (!entry.keypad)
            mainKeyboard = entry.virtualKey;
    }
    return mainKeyboard;
}
