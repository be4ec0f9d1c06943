#include "pdf/SourceStream.h"

#include <algorithm>
#include <cstdio>

// MuPDF calls these from C with fz_throw (a longjmp) as its way out: the
// exceptions of the source stop in fillBuffer, and nothing with a destructor
// lives in the frames fz_throw leaves.

namespace
{

// Reads from `at` into the buffer; the bytes read, or -1 with the failure
// noted.
qint64 fillBuffer(SourceStreamState &state, qint64 at) noexcept
{
    try {
        return state.source->readAt(at, reinterpret_cast<char *>(state.buffer),
                                    qint64(sizeof state.buffer));
    } catch (const std::exception &error) {
        state.failure->failed = true;
        state.failure->message = error.what();
    } catch (...) {
        state.failure->failed = true;
        state.failure->message = "the document cannot be read";
    }
    return -1;
}

int nextFromSource(fz_context *ctx, fz_stream *stm, size_t)
{
    auto *state = static_cast<SourceStreamState *>(stm->state);
    const qint64 got = fillBuffer(*state, stm->pos);
    if (got < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "%s", state->failure->message.c_str());
    stm->rp = state->buffer;
    stm->wp = state->buffer + got;
    stm->pos += got;
    if (got == 0)
        return EOF;
    return *stm->rp++;
}

void seekInSource(fz_context *, fz_stream *stm, int64_t offset, int whence)
{
    auto *state = static_cast<SourceStreamState *>(stm->state);
    const int64_t length = state->source->byteCount();
    int64_t target = offset;
    if (whence == SEEK_END)
        target = length + offset;
    else if (whence == SEEK_CUR)
        target = stm->pos - (stm->wp - stm->rp) + offset;
    stm->pos = std::clamp<int64_t>(target, 0, length);
    stm->rp = stm->wp = state->buffer;
}

void dropState(fz_context *, void *state)
{
    delete static_cast<SourceStreamState *>(state);
}

} // namespace

fz_stream *openSourceStream(fz_context *ctx, SourceStreamState *state)
{
    fz_stream *stream = fz_new_stream(ctx, state, nextFromSource, dropState);
    stream->seek = seekInSource;
    return stream;
}
