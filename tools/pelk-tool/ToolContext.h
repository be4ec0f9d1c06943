// What every pelk-tool command shares: the settings file, error reporting
// and writing output files whole or not at all.
#pragma once

#include "platform/Settings.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// A failure to report: main prints "pelk-tool: <message>" and exits 1.
class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class ToolContext
{
public:
    explicit ToolContext(QString confFile) : m_confFile(std::move(confFile)) {}

    // The keys, read from the settings file on first use.
    const InstallKeys &keys() const;
    const QString &confFile() const { return m_confFile; }

private:
    QString m_confFile;
    mutable std::optional<InstallKeys> m_keys;
};

QByteArray readWholeFile(const QString &path);
// Writes through a temporary file renamed into place, so a failure never
// leaves a partial output file.
void writeWholeFile(const QString &path, const QByteArray &bytes);
// Prints UTF-8 text to standard output.
void printLine(const QString &text);
