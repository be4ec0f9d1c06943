// The catalogue: data/data.dat of the installation, its one connection and
// the two query objects that the rest of the program uses.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class Database;
class TreeProvider;
class BookProvider;

class Catalogue
{
public:
    // The catalogue of the current installation (platform/Installation.h),
    // opened on the first call with the password of its settings file.
    static Catalogue &instance();
    // Puts another installation's catalogue in its place; returns the one
    // it replaces, for the caller to free once nothing uses it.
    static std::unique_ptr<Catalogue> replaceInstance(std::unique_ptr<Catalogue> catalogue);

    // Opens installDir/data/data.dat with the password. A missing file is a
    // broken installation: the report names the condition and the path, and
    // the process ends. Open and key failures show at the first query.
    Catalogue(const QString &installDir, const QByteArray &password);
    virtual ~Catalogue();
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;

    // The start-up picture (a Windows bitmap in dbinfo.picture); a null image
    // when there is no row, or the value is NULL, empty or not a bitmap.
    // Query failures throw DatabaseError.
    QImage loadPicture();

    Database *connection() const { return m_connection.get(); }
    TreeProvider *treeProvider() const { return m_treeProvider.get(); }
    BookProvider *bookProvider() const { return m_bookProvider.get(); }

private:
    std::unique_ptr<Database> m_connection;
    std::unique_ptr<TreeProvider> m_treeProvider;
    std::unique_ptr<BookProvider> m_bookProvider;
};

// The catalogue file of an installation directory.
QString catalogueFileIn(const QString &installDir);
