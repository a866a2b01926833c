/*
 * Implements a GInputStream subclass that serves a fixed window of a file. The factory hands it a
 * descriptor, a start and a length; each read then advances the start and shrinks the length until
 * nothing remains. The stream owns the descriptor and gives it up on close, or at finalization if
 * it was not closed before.
 */
#include "shell/asset_protocol_stream.hpp"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

extern "C" {

struct ArdelRangeStream {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent.
  GInputStream parent;
  int fd;
  guint64 offset;
  guint64 remaining;
};

struct ArdelRangeStreamClass {
  GInputStreamClass parent_class;
};

// Declares the static init and class_init functions, which therefore have to be defined under
// exactly these names at global scope, further below.
G_DEFINE_TYPE(ArdelRangeStream, ardel_range_stream, G_TYPE_INPUT_STREAM)

}  // extern "C"

namespace ardel::shell {
namespace {

ArdelRangeStream* self_of(gpointer object) { return reinterpret_cast<ArdelRangeStream*>(object); }

void close_fd(ArdelRangeStream* self) {
  if (self->fd >= 0) ::close(self->fd);
  // Close and finalize both come through here; the -1 makes the second call do nothing.
  self->fd = -1;
}

// Runs on GIO's worker threads when WebKit reads asynchronously.
gssize read_range(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  ArdelRangeStream* self = self_of(stream);
  const auto wanted = static_cast<std::size_t>(std::min<guint64>(count, self->remaining));
  // Returning 0 tells GIO that the stream has ended.
  if (wanted == 0 || self->fd < 0) return 0;
  for (;;) {
    const ssize_t got = pread(self->fd, buffer, wanted, static_cast<off_t>(self->offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved at once, since the calls that build the error may change errno.
      const int code = errno;
      g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), g_strerror(code));
      return -1;
    }
    // Both move by what was really read, so a short read is simply continued by the next call. For
    // offset 100, length 50 and a 32-byte buffer, the reads give 32 and 18 bytes, then 0.
    self->offset += static_cast<guint64>(got);
    self->remaining -= static_cast<guint64>(got);
    return got;
  }
}

gboolean close_range(GInputStream* stream, GCancellable*, GError**) {
  close_fd(self_of(stream));
  return TRUE;
}

void finalize_range(GObject* object) {
  close_fd(self_of(object));
  G_OBJECT_CLASS(ardel_range_stream_parent_class)->finalize(object);
}

}  // namespace

GRef<GInputStream> file_range_stream(UniqueFd fd, std::uint64_t first, std::uint64_t length) {
  auto* stream = static_cast<ArdelRangeStream*>(g_object_new(ardel_range_stream_get_type(), nullptr));
  // From here on the stream alone closes the descriptor.
  stream->fd = fd.release();
  stream->offset = first;
  stream->remaining = length;
  return adopt(G_INPUT_STREAM(stream));
}

}  // namespace ardel::shell

extern "C" {

static void ardel_range_stream_class_init(ArdelRangeStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = ardel::shell::read_range;
  G_INPUT_STREAM_CLASS(klass)->close_fn = ardel::shell::close_range;
  G_OBJECT_CLASS(klass)->finalize = ardel::shell::finalize_range;
}

// Zeroed instance memory would otherwise hold 0, which is a valid descriptor that close_fd would
// close.
static void ardel_range_stream_init(ArdelRangeStream* self) { self->fd = -1; }

}  // extern "C"
