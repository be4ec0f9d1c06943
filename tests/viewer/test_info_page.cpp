/*
 * Tests the tab's information page, which turns a catalogue record into twelve labelled lines with
 * blank lines between them. Each label has the same width in GBK. The page is written once per
 * tab, even when the record is replaced later. A field's contents stay inside its own line, as
 * plain characters.
 */
#include "viewer/BookTabFixture.h"

#include "platform/Gbk.h"

#include <QPlainTextEdit>

namespace
{

// Fills every field the page shows, plus Path, TypeID and DataID, which never appear on it. AltNum
// is left empty so the label of an empty field can be checked.
std::unique_ptr<BookRecord> sampleRecord()
{
    auto record = std::make_unique<BookRecord>();
    record->ID = 7;
    record->TypeName = QStringLiteral("国家标准");
    record->Name = QStringLiteral("混凝土结构设计规范");
    record->Num = QStringLiteral("GB 50010-2010");
    record->BakNum = QStringLiteral("J 1234-2011");
    record->AltNum = QString();
    record->ApproveDept = QStringLiteral("住房和城乡建设部");
    record->ChiefDept = QStringLiteral("建设部标准定额司");
    record->ApproveDate = QStringLiteral("2010-08-18");
    record->StartDate = QStringLiteral("2011-07-01");
    record->ChiefUnit = QStringLiteral("中国建筑科学研究院");
    record->PartUnit = QStringLiteral("清华大学");
    record->Drafters = QStringLiteral("张三 李四");
    record->Path = QStringLiteral("\\gb\\50010.pdf");
    record->TypeID = 3;
    record->DataID = 11;
    return record;
}

TEST_F(BookTabTest, TheInformationPageHasTwelveLabelledLinesWithEmptyLinesBetween)
{
    tab->setBookData(sampleRecord());
    const QStringList lines = infoText()->toPlainText().split(QLatin1Char('\n'));
    // 12 field lines plus the 11 blank lines between them give 23 lines. That is the block count
    // checked below.
    const QStringList expected{
        QStringLiteral("【规  范  类  别】：国家标准"),
        QString(),
        QStringLiteral("【规  范  名  称】：混凝土结构设计规范"),
        QString(),
        QStringLiteral("【规  范  编  号】：GB 50010-2010"),
        QString(),
        QStringLiteral("【备    案    号】：J 1234-2011"),
        QString(),
        QStringLiteral("【替 代 规 范 号】："), // an empty field leaves the label alone
        QString(),
        QStringLiteral("【批  准  部  门】：住房和城乡建设部"),
        QString(),
        QStringLiteral("【主  编  部  门】：建设部标准定额司"),
        QString(),
        QStringLiteral("【批  准  日  期】：2010-08-18"),
        QString(),
        QStringLiteral("【施  行  日  期】：2011-07-01"),
        QString(),
        QStringLiteral("【主  编  单  位】：中国建筑科学研究院"),
        QString(),
        QStringLiteral("【参  编  单  位】：清华大学"),
        QString(),
        QStringLiteral("【主 要 起 草 人】：张三 李四"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(infoText()->document()->blockCount(), 23);
    // Every label is ten full-width cells: 20 bytes in GBK.
    for (int i = 0; i < lines.size(); i += 2) {
        const QString label = lines[i].left(lines[i].indexOf(QStringLiteral("：")) + 1);
        EXPECT_EQ(encodeGbk(label).size(), 20) << i;
    }
    ASSERT_NE(tab->bookData(), nullptr);
    EXPECT_EQ(tab->bookData()->ID, 7);
}

TEST_F(BookTabTest, TheInformationPageIsWrittenOncePerTab)
{
    // Passing the second record replaces the tab's record, but the page keeps the text written for
    // the first one.
    tab->setBookData(sampleRecord());
    const QString first = infoText()->toPlainText();
    auto second = sampleRecord();
    second->ID = 8;
    second->Name = QStringLiteral("另一本规范");
    tab->setBookData(std::move(second));
    EXPECT_EQ(infoText()->toPlainText(), first);
    EXPECT_EQ(tab->bookData()->ID, 8); // the tab owns the new record
}

// A field's line breaks would start lines that look like the page's own
// "【…】" lines, and a direction override would turn a name round.
TEST_F(BookTabTest, CraftedFieldsCannotFakeLinesOrTurnRound)
{
    auto record = sampleRecord();
    record->Name = QChar(0x202E) + QStringLiteral("fdp.exe");
    record->Num = QStringLiteral("GB 1\r\n\r\n【批  准  部  门】：伪造");
    record->Drafters = QStringLiteral("<b>粗</b>");
    tab->setBookData(std::move(record));
    const QStringList lines = infoText()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[2], QStringLiteral("【规  范  名  称】：") + QChar(0xFFFD) + "fdp.exe");
    EXPECT_EQ(lines[4], QStringLiteral("【规  范  编  号】：GB 1") + QChar(0x240D) + QChar(0x240A) +
                            QChar(0x240D) + QChar(0x240A) +
                            QStringLiteral("【批  准  部  门】：伪造"));
    EXPECT_EQ(lines[22], QStringLiteral("【主 要 起 草 人】：<b>粗</b>"));
}

} // namespace
