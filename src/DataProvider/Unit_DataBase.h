// The catalogue: data/data.dat beside the executable, its one connection and
// the two query objects that the rest of the program uses.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class TMYDB;
class TTreeProvider;
class TBookProvider;

class TDataBase
{
public:
    // The catalogue of the installation this program runs from, opened on the
    // first call with the password of the installation's settings file.
    static TDataBase &Instance();

    // Opens installDir/data/data.dat with the password. A missing file is a
    // broken installation: the report names the condition and the path, and
    // the process ends. Open and key failures show at the first query.
    TDataBase(const QString &installDir, const QByteArray &password);
    virtual ~TDataBase();
    TDataBase(const TDataBase &) = delete;
    TDataBase &operator=(const TDataBase &) = delete;

    // The start-up picture (a Windows bitmap in dbinfo.picture); a null image
    // when there is no row, or the value is NULL, empty or not a bitmap.
    // Query failures throw TMYDBError.
    QImage LoadPicture();

    std::unique_ptr<TMYDB> Connection;
    std::unique_ptr<TTreeProvider> TreeProvider;
    std::unique_ptr<TBookProvider> BookProvider;
};

// The catalogue file of an installation directory.
QString catalogueFileIn(const QString &installDir);
