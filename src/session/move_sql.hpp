#pragma once
// SQL fragments over a board item's stored move. A move that does not parse reads as
// having no keys, so a query over the board never fails on one.

#define ARDEL_MOVE_KEY(path) "(CASE WHEN json_valid(move) THEN json_extract(move, '" path "') END)"
