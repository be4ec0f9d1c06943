// A PDF document read with MuPDF, behind Qt value types. Each document owns
// its own MuPDF context, so one document is used by one thread at a time
// while different documents may live in different threads.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

// Any failure of MuPDF (a file that is no PDF, a damaged page, a page index
// out of range); the message says what was attempted and why it failed.
class PdfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PdfDocument
{
public:
    // Opens a document held in memory; the bytes are kept as long as the
    // document lives. Throws PdfError when MuPDF cannot open it.
    static PdfDocument fromData(const QByteArray &bytes);
    // Reads the whole file first; throws PdfError naming the file on failure.
    static PdfDocument fromFile(const QString &path);

    PdfDocument(PdfDocument &&) noexcept;
    PdfDocument &operator=(PdfDocument &&) noexcept;
    ~PdfDocument();

    int pageCount() const;

    // The text of one page (index from 0), as MuPDF's structured text sees
    // it: one line per text block, the lines of a block joined into one.
    // Lines are joined with nothing between them where either side is a
    // Chinese (wide) character, so a word broken at a line end stays one
    // word, and with one space between two Latin words.
    QString pageText(int pageIndex) const;

private:
    struct State;
    explicit PdfDocument(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};
