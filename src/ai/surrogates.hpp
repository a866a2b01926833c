#pragma once
// Lone UTF-16 surrogate escapes in reply lines: read as every JSON text is read.

#include "records/surrogates.hpp"

namespace ardel::ai {

using ardel::with_lone_surrogates_replaced;

}  // namespace ardel::ai
