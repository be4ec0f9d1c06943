/*
 * Opens the catalogue file of an installation and gives it one connection, which the tree and book
 * providers share through a raw pointer. Instance builds a single catalogue on first use, from the
 * executable's directory and the password in that installation's settings file. LoadPicture reads
 * the start picture through the same connection.
 */
#include "DataProvider/Unit_DataBase.h"

#include "DataProvider/Assertion.h"
#include "DataProvider/Unit_BookProvider.h"
#include "DataProvider/Unit_Mydb.h"
#include "DataProvider/Unit_TreeProvider.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QBuffer>
#include <QFileInfo>

QString catalogueFileIn(const QString &installDir)
{
    return installDir + QStringLiteral("/data/data.dat");
}

TDataBase &TDataBase::Instance()
{
    // Built once on the first call; initialising a function-local static is thread-safe in C++.
    static TDataBase instance(executableDir(),
                              readInstallKeys(settingsFileIn(executableDir())).cataloguePassword);
    return instance;
}

TDataBase::TDataBase(const QString &installDir, const QByteArray &password)
{
    const QString str_db_file = catalogueFileIn(installDir);
    // isFile is false both for a missing path and for a directory. failAssertion does not return.
    if (!QFileInfo(str_db_file).isFile())
        failAssertion("FileExists(str_db_file)", "DataProvider/Unit_DataBase", __LINE__,
                      QStringLiteral("catalogue file: %1").arg(str_db_file));

    // The connection must exist before the providers, which take its raw pointer.
    Connection = std::make_unique<TMYDB>();
    Connection->OpenDatabase(str_db_file.toUtf8(), password);
    TreeProvider = std::make_unique<TTreeProvider>(Connection.get());
    BookProvider = std::make_unique<TBookProvider>(Connection.get());
}

// The connection closes first; the providers only hold it.
TDataBase::~TDataBase()
{
    Connection.reset();
    TreeProvider.reset();
    BookProvider.reset();
}

QImage TDataBase::LoadPicture()
{
    const std::unique_ptr<TMYDBTable> table =
        Connection->Query(QStringLiteral("select picture from dbinfo"));
    // No dbinfo row gives a null image.
    if (table->RowCount == 0)
        return {};
    QBuffer *stream = table->GetBlob(0);
    if (!stream)
        return {};
    QImage picture;
    // The format is forced to BMP. Data that does not load leaves the image null.
    picture.loadFromData(stream->data(), "BMP");
    return picture;
}
