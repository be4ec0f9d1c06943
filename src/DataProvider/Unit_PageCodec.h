// TEMPORARY stand-in until the page codec lands: the declarations the
// packer uses. The stand-in copies the file unchanged.
#pragma once

#include <QByteArray>
#include <QString>

void encryptCatalogueFile(const QString &plainFile, const QString &outFile,
                          const QByteArray &password);
void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile,
                          const QByteArray &password);
