// A PDF whose first page is a decompression bomb: a content stream of about
// a megabyte of Flate data that inflates to gigabytes of blanks, which
// MuPDF reads through for seconds without reaching a drawing operation (so
// without looking at an abort request). The second page says `text`.
#pragma once

#include <QByteArray>
#include <QList>
#include <stdexcept>
#include <zlib.h>

namespace bomb_detail
{

// Deflates `input` with a sync flush, so that the output ends on a byte.
inline QByteArray deflateChunk(z_stream &stream, QByteArray input, int flush)
{
    QByteArray out;
    char buffer[1 << 16];
    stream.next_in = reinterpret_cast<Bytef *>(input.data());
    stream.avail_in = uInt(input.size());
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    return out;
}

// Blanks in zlib format: after the first megabyte the window holds only
// blanks, so every further megabyte deflates to the same bytes; the stream
// repeats them and ends with the checksum of the whole.
inline QByteArray blanksStream(qint64 megabytes)
{
    const QByteArray chunk(1 << 20, ' ');
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray first = deflateChunk(stream, chunk, Z_SYNC_FLUSH);
    const QByteArray second = deflateChunk(stream, chunk, Z_SYNC_FLUSH);
    const QByteArray third = deflateChunk(stream, chunk, Z_SYNC_FLUSH);
    QByteArray end = deflateChunk(stream, QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    if (second != third)
        throw std::runtime_error("deflate does not repeat itself");
    const uLong one = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(chunk.data()),
                              uInt(chunk.size()));
    uLong sum = one;
    QByteArray data = first;
    for (qint64 i = 1; i < megabytes; ++i) {
        data += second;
        sum = adler32_combine(sum, one, chunk.size());
    }
    end.chop(4);
    data += end;
    for (int shift = 24; shift >= 0; shift -= 8)
        data += char((sum >> shift) & 0xff);
    return data;
}

} // namespace bomb_detail

inline QByteArray makeBombPdf(qint64 megabytes, const QByteArray &text)
{
    const QByteArray bomb = bomb_detail::blanksStream(megabytes);
    const QByteArray page2 = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(bomb.size()) + " /Filter /FlateDecode >>\nstream\n" +
            bomb + "\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R "
        "/Resources << /Font << /F1 7 0 R >> >> >>",
        "<< /Length " + QByteArray::number(page2.size()) + " >>\nstream\n" + page2 + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
