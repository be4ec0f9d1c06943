// Links that leave the reader. The installation's pages, boxes and branding
// may name any URL; only web addresses are handed to the desktop, since a
// file:, smb: or script URL would open whatever the desktop opens it with.
#pragma once

#include <QUrl>
#include <functional>

// True for an http or https URL with a host.
bool isWebLink(const QUrl &url);

// Hands a web link to the desktop's browser; anything else is refused.
// True when the link went out.
bool openWebLink(const QUrl &url);

// What opens a web link (QDesktopServices::openUrl unless replaced, as
// tests do to see what would have gone out). An empty opener restores it.
using WebLinkOpener = std::function<bool(const QUrl &)>;
void setWebLinkOpener(WebLinkOpener opener);
