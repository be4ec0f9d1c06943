/*
 * Owns the catalogue connection and the two providers that share it. It also keeps one
 * process-wide catalogue, created lazily for the current installation, which can be swapped for
 * another.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Database.h"
#include "catalogue/TreeProvider.h"
#include "platform/Assertion.h"
#include "platform/Installation.h"
#include "platform/Settings.h"

#include <QBuffer>
#include <QFileInfo>

QString catalogueFileIn(const QString &installDir)
{
    return installDir + QStringLiteral("/data/data.dat");
}

namespace
{

std::unique_ptr<Catalogue> &installedCatalogue()
{
    // A function-local static, so the slot exists from its first use; instance() fills it only
    // while it is empty.
    static std::unique_ptr<Catalogue> catalogue;
    return catalogue;
}

} // namespace

Catalogue &Catalogue::instance()
{
    std::unique_ptr<Catalogue> &catalogue = installedCatalogue();
    if (!catalogue) {
        const QString dir = currentInstallation();
        catalogue = std::make_unique<Catalogue>(
            dir, readInstallKeys(settingsFileIn(dir)).cataloguePassword);
    }
    return *catalogue;
}

std::unique_ptr<Catalogue> Catalogue::replaceInstance(std::unique_ptr<Catalogue> catalogue)
{
    // The swap hands back the previous catalogue without freeing it here; that catalogue is null
    // when none was opened yet.
    installedCatalogue().swap(catalogue);
    return catalogue;
}

Catalogue::Catalogue(const QString &installDir, const QByteArray &password)
{
    const QString catalogueFile = catalogueFileIn(installDir);
    PELK_ASSERT_DETAIL(QFileInfo(catalogueFile).isFile(),
                       QStringLiteral("catalogue file: %1").arg(catalogueFile));

    // Both providers get the raw connection pointer while the catalogue keeps ownership, so they
    // must not outlive it.
    m_connection = std::make_unique<Database>();
    m_connection->open(catalogueFile.toUtf8(), password);
    m_treeProvider = std::make_unique<TreeProvider>(m_connection.get());
    m_bookProvider = std::make_unique<BookProvider>(m_connection.get());
}

// The connection closes first; the providers only hold it.
Catalogue::~Catalogue()
{
    m_connection.reset();
    m_treeProvider.reset();
    m_bookProvider.reset();
}

QImage Catalogue::loadPicture()
{
    const std::unique_ptr<QueryResult> table =
        m_connection->query(QStringLiteral("select picture from dbinfo"));
    if (table->rowCount() == 0)
        return {};
    // A missing or NULL picture gives no buffer. The BMP format hint makes loadFromData fail on
    // other image data, which leaves a null image.
    QBuffer *stream = table->blob(0);
    if (!stream)
        return {};
    QImage picture;
    picture.loadFromData(stream->data(), "BMP");
    return picture;
}
