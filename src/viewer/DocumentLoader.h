// Opens a standard's file for its viewer tab: a source that deciphers only
// what the tab's readers (the page view's workers, the find, the clause
// index, printing) read, when they read it, so that a file of any size opens
// at once and is never held whole.
#pragma once

#include "crypto/Des.h"
#include "platform/DocumentSource.h"

#include <QString>

class DocumentLoader
{
public:
    // The file cipher's key of the documents. Until it is set, the key is
    // read from the settings file beside the executable.
    static void setDocumentKey(const DesKey &key);

    // The document of the enciphered file, read as it is needed. Throws
    // DocumentSourceError (message for the user) when the file cannot be
    // opened.
    static SharedDocumentSource sourceFor(const QString &fileName);
};
