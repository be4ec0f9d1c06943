// Generates whole chapters of plausible clauses and tables from a small
// vocabulary and templates, so that two sample standards can be long
// (60 pages and more) without writing every clause by hand. The output is
// deterministic: the same seed always gives the same text.
#pragma once

#include "StandardText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <random>

struct TableTemplate {
    QString title;       // may use {主题} and vocabulary names
    QString rowVocab;    // vocabulary of the row heads
    QString columnVocab; // vocabulary of the column heads
    int minValue = 0;
    int maxValue = 0;
    int step = 1;
};

class ClauseGenerator
{
public:
    void addVocabulary(const QString &name, const QStringList &words);
    // A clause template; " || " separates the lead text from its items.
    void addClauseTemplate(const QString &text);
    void addTableTemplate(const TableTemplate &table);

    // The blocks of chapter `number` about `subject`, one section per title.
    // Throws TextSourceError when a template names an unknown vocabulary.
    QList<TextBlock> chapter(int number, const QString &subject, const QStringList &sections,
                             unsigned seed) const;

private:
    QString expand(const QString &text, const QString &subject, const QString &tableNumber,
                   std::mt19937 &random) const;
    QString pick(const QString &vocabulary, std::mt19937 &random) const;
    QList<TextBlock> clause(const QString &number, const QString &pattern, const QString &subject,
                            const QString &tableNumber, std::mt19937 &random) const;
    TextTable table(const QString &number, const QString &subject, std::mt19937 &random) const;

    QHash<QString, QStringList> m_vocabulary;
    QStringList m_clauses;      // templates without a table reference
    QStringList m_tableClauses; // templates that refer to the section's table ({表})
    QList<TableTemplate> m_tables;
};
