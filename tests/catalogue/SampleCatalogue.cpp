/*
 * Builds the on-disk fixtures for the catalogue tests. writeCatalogue creates a stock SQLite
 * database at a given page size and lets a fill callback write the tables. For a non-empty
 * password it then enciphers that plain file into the target with encryptCatalogueFile and deletes
 * the plain copy. fillSampleCatalogue is the default fill. makeInstallation lays out the settings
 * and data/data.dat, runs an optional prepare step, and under readOnlyInstallations() strips write
 * permission. A global test environment completes the read-only run: its SetUp drops root's rights
 * before the first test, and its TearDown gives every recorded installation back its owner's
 * permissions and deletes it.
 */
#include "catalogue/SampleCatalogue.h"

#include "storage/PageCodec.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// Read bits for every class and nothing else, so no one may write or execute the catalogue and
// settings files.
constexpr QFile::Permissions kReadOnlyFile =
    QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
// Directories keep execute beside read, so the reader can still enter them and open the files
// inside.
constexpr QFile::Permissions kReadOnlyDir =
    kReadOnlyFile | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

// Installations made read-only, given back their write permission at exit
// so that their temporary directories can be removed.
QStringList &readOnlyDirs()
{
    // A function-local static is built on first use, so it exists whenever makeReadOnly or the
    // environment's TearDown reaches it, whatever the order of static initialisation.
    static QStringList dirs;
    return dirs;
}

// Files are changed while the walk runs. Directories are only collected and changed after the walk
// has finished, so the iterator never lists a directory whose mode it has already altered.
// Prepending puts deeper directories first and dir itself last. For example, the entries dir/data,
// dir/pelk.conf and dir/data/data.dat leave dirs as [dir/data, dir].
void makeReadOnly(const QString &dir)
{
    QDirIterator entries(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    QStringList dirs{dir};
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (QFileInfo(entry).isDir())
            dirs.prepend(entry);
        else
            QFile::setPermissions(entry, kReadOnlyFile);
    }
    for (const QString &each : dirs)
        QFile::setPermissions(each, kReadOnlyDir);
    // TearDown finds the installation through this list, since the test's temporary directory
    // cannot remove read-only contents itself.
    readOnlyDirs().append(dir);
}

// Run as root, the tests of read-only installations give up root's rights:
// root may write where the permissions say no one may.
class UnprivilegedReadOnlyRun : public ::testing::Environment
{
public:
    // Nothing happens unless both hold: a read-only run was asked for and the effective user is
    // root. A normal user is already bound by the permissions.
    void SetUp() override
    {
        if (!readOnlyInstallations() || ::geteuid() != 0)
            return;
        const gid_t nobodyGroup = 65534;
        const uid_t nobody = 65534;
        // The order matters: once setuid has left root, the process may no longer call setgroups
        // or setgid. A failure throws and stops the whole run rather than letting the read-only
        // tests pass as root. Changing credentials clears the dumpable flag, which the next call
        // sets again.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
            throw std::runtime_error("cannot give up root's rights for the read-only run");
        // Still dumpable, so that the leak checker of sanitizer builds can
        // inspect the process.
        ::prctl(PR_SET_DUMPABLE, 1);
    }

    // Runs after every test. Unlinking an entry needs write permission on the directory holding
    // it, so only directories get owner read, write and execute back, and files stay read-only.
    // The installations were created after SetUp, by the same user, so that user may change their
    // modes.
    void TearDown() override
    {
        for (const QString &dir : readOnlyDirs()) {
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QDirIterator entries(dir, QDir::Dirs | QDir::NoDotAndDotDot,
                                 QDirIterator::Subdirectories);
            while (entries.hasNext())
                QFile::setPermissions(entries.next(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Deletes the installation here, so that the QTemporaryDir objects that created these
            // directories are not left with contents they cannot remove.
            QDir(dir).removeRecursively();
        }
    }
};

// The variable exists only so that registration runs during static initialisation, before main
// starts the tests. gtest takes ownership of the environment object.
[[maybe_unused]] ::testing::Environment *const unprivilegedReadOnlyRun =
    ::testing::AddGlobalTestEnvironment(new UnprivilegedReadOnlyRun);

} // namespace

void execSql(sqlite3 *db, const QByteArray &sql)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement of the text in turn and stops at the first error.
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The engine's message is copied before sqlite3_free releases it. A null message falls
        // back to fixed text. The exception carries the whole SQL, so a failing fixture names its
        // statement.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("fixture SQL failed: " + text + " in " + sql.toStdString());
    }
}

void writeCatalogue(const QString &file, const QByteArray &password,
                    const std::function<void(sqlite3 *)> &fill, int pageSize)
{
    // With a password, the database is built beside the target under a ".plain" suffix. For
    // example, data/data.dat is built as data/data.dat.plain, enciphered into data/data.dat, and
    // the plain copy is then removed.
    const QString plain = password.isEmpty() ? file : file + QStringLiteral(".plain");
    // Deletes any earlier file so the database starts empty; SQLite only applies page_size to a
    // database that has not yet been written.
    QFile::remove(plain);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(plain).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create " + plain.toStdString());
    // A throwing fill still closes the handle before the exception goes on to the test.
    try {
        execSql(db, "pragma page_size=" + QByteArray::number(pageSize));
        fill(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    // The handle is closed before encryptCatalogueFile reads the plain file.
    sqlite3_close(db);
    if (!password.isEmpty()) {
        encryptCatalogueFile(plain, file, password);
        QFile::remove(plain);
    }
}

// A uniformly coloured RGB32 image, encoded as BMP into memory. The tests later check the decoded
// picture's width and height against the values passed in.
QByteArray bitmapBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return buffer.data();
}

// The rows cover the cases the readers must handle: book 7's TypeID 99 has no booktypedict row and
// most of its columns are NULL. Book 9's name holds %, _ and a quote doubled in SQL. tree rows and
// treenode rows are inserted out of key order. Node 41 belongs to tree 2 but has parent 10, like
// nodes of tree 1. BookContent has pages of book 99, which books lacks, and texts holding
// wildcards, quotes, SQL-like text and a backslash path.
void fillSampleCatalogue(sqlite3 *db)
{
    execSql(db, R"sql(
create table booktypedict(id integer primary key, name text);
insert into booktypedict values(1,'建筑设计'),(2,'结构设计');

create table books(ID integer primary key, Name text, TypeID integer, Num text, BakNum text,
    AltNum text, ApproveDept text, ChiefDept text, ApproveDate text, StartDate text,
    ChiefUnit text, PartUnit text, Drafters text, Path text, DataID integer, Extra text);
insert into books values(5,'混凝土结构设计规范',2,'GB 50010-2010','J1-2010','GBJ 10-89',
    '住房和城乡建设部','中国建筑科学研究院','2010-08-18','2011-07-01','中国建筑科学研究院',
    '清华大学、同济大学','徐有邻、白生翔','\books\gb50010.pdf',55,'x');
insert into books values(7,'建筑抗震设计规范',99,'GB 50011-2010',NULL,NULL,'住房和城乡建设部',
    NULL,NULL,NULL,NULL,NULL,NULL,'\books\gb50011.pdf',77,NULL);
insert into books values(9,'100%_特殊''引号规范',1,'GB/T 5_0%','J9',NULL,NULL,NULL,NULL,NULL,NULL,
    NULL,NULL,'\books\9.pdf',99,NULL);

create table tree(ID integer, Name text);
insert into tree values(2,'按类别分类'),(1,'按专业分类');

create table treenode(ID integer, treeid integer, ParentID integer, Name text, BookID integer,
    PgBegin integer, PgEnd integer, ImageID integer, TreeNodeTypeID integer);
insert into treenode values(20,1,10,'混凝土结构设计规范',5,3,9,2,1);
insert into treenode values(11,1,0,'空文件夹',0,0,0,0,0);
insert into treenode values(40,2,0,'结构类',0,0,0,5,0);
insert into treenode values(30,1,21,'建筑抗震设计规范',7,1,1,2,1);
insert into treenode values(10,1,0,'结构设计',0,0,0,0,0);
insert into treenode values(41,2,10,'别的树的节点',9,1,1,2,1);
insert into treenode values(21,1,10,'抗震',0,0,0,0,0);

create table BookContent(BookID integer, Page integer, Content text);
insert into BookContent values(5,1,'混凝土强度等级应按立方体抗压强度标准值确定');
insert into BookContent values(5,2,'钢筋混凝土结构的混凝土强度等级不应低于C20');
insert into BookContent values(7,1,'抗震设防烈度为8度时混凝土强度等级不宜超过C70');
insert into BookContent values(5,3,'纵向受力钢筋的锚固长度');
insert into BookContent values(99,1,'本页的规范不在目录中：混凝土');
insert into BookContent values(7,4,'含水率 100% 与 a_b 及 '' or 1=1 -- 的条文');
insert into BookContent values(9,2,'含水率 1000 与 axb 及 or 1=1 的条文');
insert into BookContent values(7,5,'路径 c:\dir\file 的条文');

create table dbinfo(picture blob);
)sql");
    // The picture is bound as a blob parameter, since BMP bytes cannot be written as SQL text.
    // SQLITE_TRANSIENT makes the engine copy the bytes before the local QByteArray goes away.
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "insert into dbinfo values(?)", -1, &insert, nullptr);
    const QByteArray picture = bitmapBytes(32, 16);
    sqlite3_bind_blob(insert, 1, picture.constData(), int(picture.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
}

// The order of steps is fixed. The settings and catalogue are written first. prepare may then
// alter or add files in the data directory, which it could no longer do once the installation is
// read-only, so the permissions change last. The return value is dir unchanged.
QString makeInstallation(const QString &dir, const QByteArray &password,
                         const std::function<void(sqlite3 *)> &fill,
                         const std::function<void(const QString &dataDir)> &prepare)
{
    const QString dataDir = dir + QStringLiteral("/data");
    QDir(dir).mkpath(QStringLiteral("data"));
    writeTestSettings(dir);
    writeCatalogue(dataDir + QStringLiteral("/data.dat"), password, fill);
    if (prepare)
        prepare(dataDir);
    if (readOnlyInstallations())
        makeReadOnly(dir);
    return dir;
}

bool readOnlyInstallations()
{
    // Read once, on the first call, and cached for the rest of the process. Only the variable's
    // presence counts, not its value.
    static const bool readOnly = qEnvironmentVariableIsSet("PELK_TEST_READ_ONLY_INSTALL");
    return readOnly;
}
