// Texts of the installation's files (catalogue, branding, help) as the
// reader shows them. Such a text is never trusted to lay itself out: it is
// shown as plain text, and characters that would change how the text around
// them reads are made visible instead.
#pragma once

#include <QString>

// The text with every C0 and C1 control character (line breaks and tabs
// too) shown as a visible symbol, and every bidirectional override,
// embedding, isolate and mark replaced by U+FFFD, so that a name reads in the
// order it is stored and stays on one line.
QString shownText(const QString &text);

// shownText escaped for a rich text label or page.
QString shownHtml(const QString &text);

// shownText cut to at most maxChars characters, the cut marked with "…";
// never cut inside a surrogate pair.
QString shortenedText(const QString &text, qsizetype maxChars);

// A tab's caption: shortened, with '&' doubled so that it is no mnemonic.
// The full shownText belongs in the tab's tool tip.
QString tabCaption(const QString &text);

// A text for a tool tip, which Qt reads as HTML whenever it looks like it:
// shown, shortened and escaped, so that it always reads literally.
QString plainToolTip(const QString &text);
// The same for a text of several lines (a user's note): each line shown,
// shortened and escaped, the lines kept; at most a screenful of them.
QString plainToolTipLines(const QString &text);
