#pragma once
// A GInputStream over one byte range of an open file, read with pread, so that an asset
// answer streams from disk instead of being loaded whole.

#include <cstdint>

#include <gio/gio.h>

#include "shell/asset_protocol.hpp"
#include "shell/gobject.hpp"

namespace ardel::shell {

// Takes the descriptor over; the stream ends after `length` bytes or at the file's end.
GRef<GInputStream> file_range_stream(UniqueFd fd, std::uint64_t first, std::uint64_t length);

}  // namespace ardel::shell
