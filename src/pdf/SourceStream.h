// A MuPDF stream over a DocumentSource: MuPDF reads the document a buffer at
// a time through the source, wherever the bytes are. Only for src/pdf.
#pragma once

#include "platform/DocumentSource.h"

#include <memory>
#include <string>

extern "C" {
#include <mupdf/fitz.h>
}

// A read of the source that failed. MuPDF goes on past some failed reads (a
// page's content stream drawn in part), so the document asks after each
// piece of work whether one failed, and reports the work as failed.
struct SourceFailure {
    bool failed = false;
    std::string message;
};

// The stream's own state, owned by the stream once handed to it.
struct SourceStreamState {
    // Small: opening a document reads a small object from many places.
    static constexpr size_t kBufferBytes = 2048;

    SharedDocumentSource source;
    std::shared_ptr<SourceFailure> failure;
    unsigned char buffer[kBufferBytes];
};

// A stream reading state->source from its start; it owns state from now on,
// even when it cannot be made (MuPDF then throws as fz_throw does).
fz_stream *openSourceStream(fz_context *ctx, SourceStreamState *state);
