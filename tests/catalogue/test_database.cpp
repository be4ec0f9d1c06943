// The database wrapper: result tables, their accessors and the failures.
#include "catalogue/Database.h"
#include "catalogue/SampleCatalogue.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace
{

class Wrapper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("data.dat"));
        writeCatalogue(file, testCataloguePassword(), fillSampleCatalogue);
        ASSERT_TRUE(db.open(file.toUtf8(), testCataloguePassword()));
    }

    // The fixed message of the wrapper error that running sql throws.
    std::string failureOf(const QString &sql)
    {
        try {
            db.query(sql);
        } catch (const DatabaseError &error) {
            return error.what();
        }
        return "no error";
    }

    QTemporaryDir dir;
    QString file;
    Database db;
};

TEST_F(Wrapper, ReadsEveryKindOfCell)
{
    // One row with a cell of each kind: an integer above 32 bits, a negative integer, a real, a
    // Chinese text, a blob, an empty blob and NULL. Column names come back upper-cased, whatever
    // case the aliases were written in.
    const auto table = db.query(QStringLiteral(
        "select 4294967297 as big, -7 as negative, 0.1 as f, '混凝土' as t, x'0102ff' as b, "
        "x'' as empty, null as n"));
    ASSERT_EQ(table->rowCount(), 1);
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->columnNames(), QStringList({"BIG", "NEGATIVE", "F", "T", "B", "EMPTY", "N"}));
    // 4294967297 is 2^32 + 1, so keeping only the low 32 bits leaves 1, and string() shows that
    // same cut value rather than the full one.
    EXPECT_EQ(table->integer(0), 1); // the low 32 bits
    EXPECT_EQ(table->string(0), QStringLiteral("1"));
    EXPECT_EQ(table->integer(1), -7);
    // The text form of 0.1 is its single-precision value to 15 significant digits, so a real cell
    // is held as a float; real() is therefore compared as a float, not a double.
    EXPECT_EQ(table->string(2), QStringLiteral("0.100000001490116"));
    EXPECT_FLOAT_EQ(float(table->real(2)), 0.1f);
    EXPECT_EQ(table->string(3), QStringLiteral("混凝土"));
    EXPECT_EQ(table->text(3), QStringLiteral("混凝土"));
    // A blob cell has no text form of its own; string() gives this fixed placeholder.
    EXPECT_EQ(table->string(4), QStringLiteral("<Blob>"));
    QBuffer *blob = table->blob(4);
    ASSERT_NE(blob, nullptr);
    // The returned buffer is read from its start, whatever position it was left at.
    blob->seek(0);
    EXPECT_EQ(blob->readAll(), QByteArray("\x01\x02\xff", 3));
    EXPECT_EQ(table->blob(5), nullptr); // a zero-length blob is no cell
    EXPECT_EQ(table->string(6), QString());
    // Accessors of another kind read nothing.
    EXPECT_EQ(table->integer(3), 0);
    // string() converts an integer cell, but text() only reads text cells.
    EXPECT_EQ(table->text(0), QString());
    EXPECT_EQ(table->blob(3), nullptr);
    EXPECT_EQ(table->real(0), 0);
}

TEST_F(Wrapper, TextEndsAtTheFirstNulByte)
{
    // The cast gives the bytes 'A', NUL, 'B', 'C'; text() stops at the NUL, so only "A" comes
    // back.
    const auto table = db.query(QStringLiteral("select cast(x'41004243' as text)"));
    EXPECT_EQ(table->text(0), QStringLiteral("A"));
}

TEST_F(Wrapper, RepeatedTextsReadBackRowByRow)
{
    // Repeated texts, a prefix of one of them, NULL, and integer 5 beside text '5': each row must
    // read its own cell. Rows 4 and 6 read as empty because text() gives nothing for NULL or an
    // integer.
    const auto table = db.query(QStringLiteral(
        "select * from (values ('混凝土', 1), ('混凝土', 2), ('混凝', 3), (null, 4), ('混凝土', 5),"
        " (5, 6), ('5', 7))"));
    QStringList texts;
    for (; !table->atEnd(); table->next())
        texts.append(table->text(0) + QLatin1Char('/') + table->string(1));
    EXPECT_EQ(texts,
              QStringList({"混凝土/1", "混凝土/2", "混凝/3", "/4", "混凝土/5", "/6", "5/7"}));
}

TEST_F(Wrapper, KindsComeFromTheFirstRow)
{
    // Column 0 starts with NULL, column 1 with an integer and column 2 with text; each column
    // keeps that first kind in every later row.
    const auto table = db.query(
        QStringLiteral("select * from (values (null, 1, 'a'), (5, 'text', 2.5), (6, 3, x'01'))"));
    ASSERT_EQ(table->rowCount(), 3);
    // The row counter and the cursor advance together, so row always names the row being read.
    for (int row = 0; row < 3; ++row, table->next()) {
        EXPECT_EQ(table->string(0), QString()) << row; // NULL first: empty in every row
        EXPECT_EQ(table->integer(0), 0) << row;
    }
    // seek takes a 0-based row: 1 is the second row, (5, 'text', 2.5).
    table->seek(1);
    EXPECT_EQ(table->integer(1), 0); // a text cell in an integer column
    EXPECT_EQ(table->string(1), QStringLiteral("0"));
    EXPECT_EQ(table->text(2), QString()); // a float cell in a text column
    table->seek(2);
    EXPECT_EQ(table->integer(1), 3);
    EXPECT_EQ(table->string(2), QString());
}

TEST_F(Wrapper, EmptyResult)
{
    const auto table = db.query(QStringLiteral("select * from books where id = -1"));
    // With no rows the result has no columns either, so fieldIndex finds nothing even though books
    // has an ID column, and queryInteger falls back to 0.
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->columnCount(), 0);
    EXPECT_TRUE(table->atEnd());
    EXPECT_FALSE(table->next());
    EXPECT_EQ(table->fieldIndex(QStringLiteral("ID")), -1);
    EXPECT_EQ(db.queryInteger(QStringLiteral("select id from books where id = -1")), 0);
}

TEST_F(Wrapper, FieldIndexIgnoresCaseAndFirstMatchWins)
{
    const auto table = db.query(
        QStringLiteral("select a.*, b.name as TypeName from books a left join booktypedict b "
                       "on a.typeid=b.id where a.id=5"));
    // TypeName comes after every column of a.*, so it is the last one, and is found despite the
    // different case.
    EXPECT_EQ(table->fieldIndex(QStringLiteral("typename")), table->columnCount() - 1);
    EXPECT_EQ(table->fieldIndex(QStringLiteral("NAME")), 1);
    EXPECT_EQ(table->stringByName(QStringLiteral("typeName")), QStringLiteral("结构设计"));
    EXPECT_EQ(table->fieldIndex(QStringLiteral("nothing")), -1);
}

TEST_F(Wrapper, WalksRowsUntilEof)
{
    const auto table = db.query(QStringLiteral("select ID from books"));
    QList<int> ids;
    while (!table->atEnd()) {
        ids.append(table->integer(0));
        // next() returns true for each step, the step from the last row onto Eof included; only a
        // step taken at Eof returns false, and currentRow then equals the row count, 3.
        EXPECT_TRUE(table->next());
    }
    EXPECT_EQ(ids, QList<int>({5, 7, 9}));
    EXPECT_FALSE(table->next());
    EXPECT_EQ(table->currentRow(), 3);
}

TEST_F(Wrapper, QueryIntegerReadsOnlyAnIntegerFirstCell)
{
    // The sample catalogue holds 8 BookContent rows; the three queries that follow show that NULL,
    // the text '12' and the real 12.5 are not converted and all give 0.
    EXPECT_EQ(db.queryInteger(QStringLiteral("select count(*) from BookContent")), 8);
    EXPECT_EQ(db.queryInteger(QStringLiteral("select null")), 0);
    EXPECT_EQ(db.queryInteger(QStringLiteral("select '12'")), 0);
    EXPECT_EQ(db.queryInteger(QStringLiteral("select 12.5")), 0);
}

TEST_F(Wrapper, BindsParametersAsValues)
{
    // The second value looks like SQL but is bound as a plain value, so it matches no name and
    // only the row numbered GB 50010-2010 comes back.
    const auto table = db.query(QStringLiteral("select Name from books where Num = ? or Name = ?"),
                                {QStringLiteral("GB 50010-2010"), QStringLiteral("' or 1=1 --")});
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->string(0), QStringLiteral("混凝土结构设计规范"));
    // A placeholder left without a value fails when run, with the executing message rather than
    // the prepare one.
    EXPECT_EQ(failureOf(QStringLiteral("select ?")), "Error executing SQL"); // value missing
}

TEST_F(Wrapper, CallerErrorsThrowInsteadOfReadingOutside)
{
    // Out of range here: index -1, index 2 of two columns, an unknown name, any cell once next()
    // has passed the only row, and any cell of an empty result.
    const auto table = db.query(QStringLiteral("select 1, 2"));
    EXPECT_THROW(table->string(-1), std::out_of_range);
    EXPECT_THROW(table->integer(2), std::out_of_range);
    EXPECT_THROW(table->stringByName(QStringLiteral("absent")), std::out_of_range);
    table->next();
    EXPECT_THROW(table->integer(0), std::out_of_range); // after Eof
    const auto empty = db.query(QStringLiteral("select 1 where 0"));
    EXPECT_THROW(empty->string(0), std::out_of_range);
    EXPECT_THROW(empty->blob(0), std::out_of_range);
}

struct FailureCase {
    const char *name;
    const char *sql;
    const char *message;
};

// Makes test output show just the case name in place of the raw fields.
void PrintTo(const FailureCase &item, std::ostream *out)
{
    *out << item.name;
}

// Each parameter case runs on its own freshly written and opened catalogue from the fixture.
class WrapperFailure : public Wrapper, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(WrapperFailure, ThrowsTheFixedMessageAndFinalizes)
{
    try {
        db.query(QString::fromUtf8(GetParam().sql));
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
        // what() stays one fixed message, while detail() carries the text of the particular
        // failure.
        EXPECT_FALSE(error.detail().isEmpty());
    }
    // sqlite3_next_stmt with a null argument yields the first statement still open on the
    // connection; null means none was left after the failure.
    EXPECT_EQ(sqlite3_next_stmt(db.handle(), nullptr), nullptr); // nothing left unfinalized
}

// Only SQL holding no statement at all (empty, or a comment alone) gets the prepare message; an
// unknown table, bad syntax or an open quote get the executing message, like a failure while
// stepping. In step_error the first row gives abs(0) = 0, while the second computes
// -9223372036854775807 - 1, the smallest 64-bit integer, whose absolute value overflows, so the
// step fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapperFailure,
    ::testing::Values(FailureCase{"empty", "", "Could not prepare SQL statement"},
                      FailureCase{"comment", "-- nothing", "Could not prepare SQL statement"},
                      FailureCase{"absent_table", "select * from nothing", "Error executing SQL"},
                      FailureCase{"syntax", "select from where", "Error executing SQL"},
                      FailureCase{"unbalanced_quote", "select 'a", "Error executing SQL"},
                      // Fails while stepping, after rows may have been read.
                      FailureCase{
                          "step_error",
                          "select abs(column1 - 1) from (values (1), (-9223372036854775807))",
                          "Error executing SQL"}),
    [](const auto &info) { return std::string(info.param.name); });

// The catalogue is opened immutable: the reader takes no locks and looks at
// no other process's, so a lock held elsewhere neither blocks it nor makes
// it busy.
TEST_F(Wrapper, LockHeldByAnotherConnectionDoesNotBlockTheReader)
{
    // A plain catalogue, so that a stock connection can lock it.
    const QString plain = dir.filePath(QStringLiteral("plain.dat"));
    // Written without a password, so that an ordinary connection can open and lock it.
    writeCatalogue(plain, {}, fillSampleCatalogue);
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &locker), SQLITE_OK);
    Database reader;
    ASSERT_TRUE(reader.open(plain.toUtf8(), {}));
    EXPECT_EQ(reader.query(QStringLiteral("select * from books"))->rowCount(), 3);
    // The exclusive transaction holds its lock until the rollback, and the reader reads all 3 rows
    // throughout.
    execSql(locker, "begin exclusive");
    EXPECT_EQ(reader.query(QStringLiteral("select * from books"))->rowCount(), 3);
    execSql(locker, "rollback");
    sqlite3_close(locker);
    EXPECT_EQ(reader.query(QStringLiteral("select * from books"))->rowCount(), 3);
}

// Abandoning a connection's work from another thread: the running statement
// stops, and so does every later one, also one that starts after the request.
TEST_F(Wrapper, InterruptStopsTheRunningAndEveryLaterStatement)
{
    // The recursive query never ends by itself; only the interrupt can stop it.
    const QString endless = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c");
    std::thread interrupter([this] {
        // The wait is meant to let the query start running before the interrupt arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        db.interrupt();
    });
    EXPECT_EQ(failureOf(endless), "Error executing SQL");
    interrupter.join();
    // This query starts after the interrupt has done its work, yet it still fails.
    EXPECT_EQ(failureOf(QStringLiteral("select * from books")), "Error executing SQL");

    // Opening the file again is what brings the connection back into use.
    ASSERT_TRUE(db.open(file.toUtf8(), testCataloguePassword()));
    EXPECT_EQ(db.query(QStringLiteral("select * from books"))->rowCount(), 3);
}

TEST(WrapperOpen, MissingFileFailsAtOpenAndEveryQuery)
{
    QTemporaryDir dir;
    Database db;
    // Opening a missing file returns false, yet the object can still be queried; each query
    // throws, and its detail names the file.
    EXPECT_FALSE(db.open(dir.filePath(QStringLiteral("none.dat")).toUtf8(), {}));
    try {
        db.query(QStringLiteral("select 1"));
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        EXPECT_STREQ(error.what(), "Error executing SQL");
        EXPECT_TRUE(error.detail().contains(QStringLiteral("none.dat")))
            << error.detail().toStdString();
    }
}

TEST(WrapperOpen, ReadsOnlyAndWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.dat"));
    writeCatalogue(file, testCataloguePassword(), fillSampleCatalogue);
    // The bytes before opening, compared once the connection is closed, so that the query which
    // tried to delete must have left the file as it was.
    const QByteArray before = readFile(file);
    Database db;
    ASSERT_TRUE(db.open(file.toUtf8(), testCataloguePassword()));
    EXPECT_THROW(db.query(QStringLiteral("delete from books")), DatabaseError);
    EXPECT_EQ(db.queryInteger(QStringLiteral("select count(*) from books")), 3);
    db.close();
    EXPECT_EQ(readFile(file), before);
}

TEST(WrapperOpen, WrongKeyOrStockFileFailsAtTheFirstQuery)
{
    QTemporaryDir dir;
    const QString encrypted = dir.filePath(QStringLiteral("data.dat"));
    const QString stock = dir.filePath(QStringLiteral("stock.dat"));
    writeCatalogue(encrypted, testCataloguePassword(), fillSampleCatalogue);
    writeCatalogue(stock, {}, fillSampleCatalogue);
    const struct {
        QString file;
        QByteArray password;
    } cases[] = {
        {encrypted, "another password"}, {encrypted, {}}, {stock, testCataloguePassword()}};
    for (const auto &item : cases) {
        Database db;
        // The result of open is not checked: in these cases the failure only shows at the first
        // query.
        db.open(item.file.toUtf8(), item.password);
        try {
            db.query(QStringLiteral("select count(*) from books"));
            ADD_FAILURE() << "no error for " << item.file.toStdString();
        } catch (const DatabaseError &error) {
            EXPECT_STREQ(error.what(), "Error executing SQL");
        }
    }
}

TEST(WrapperOpen, ReadsEveryPageSize)
{
    // writeCatalogue takes the page size as its last argument; reading must work from the smallest
    // of these to the largest.
    for (const int pageSize : {1024, 4096, 65536}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data.dat"));
        writeCatalogue(file, testCataloguePassword(), fillSampleCatalogue, pageSize);
        Database db;
        ASSERT_TRUE(db.open(file.toUtf8(), testCataloguePassword()));
        EXPECT_EQ(db.queryInteger(QStringLiteral("select count(*) from BookContent")), 8);
        // Asked after a read: the page size is learnt from the decrypted header.
        EXPECT_EQ(db.queryInteger(QStringLiteral("pragma page_size")), pageSize);
    }
}

TEST(WrapperAppend, JoinsResultsKeepingTheFirstRowsKinds)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        QueryResult none(db, "select 1 where 0");
        QueryResult first(db, "select 'a' as x");
        QueryResult second(db, "select 5 as x union all select 'b'");
        // none has no rows and no columns, so the appended rows bring column X and its text kind
        // from 'a'. The integer 5 that comes next then reads as empty in that text column, while
        // 'b' reads as written.
        none.appendRows(std::move(first));
        none.appendRows(std::move(second));
        ASSERT_EQ(none.rowCount(), 3);
        EXPECT_EQ(none.columnNames(), QStringList{"X"});
        QStringList texts;
        for (; !none.atEnd(); none.next())
            texts.append(none.string(0));
        EXPECT_EQ(texts, QStringList({"a", "", "b"}));
    }
    sqlite3_close(db);
}

} // namespace
