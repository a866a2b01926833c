#pragma once
// Session records and the reading of board rows. Part of "records/records.hpp".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/assignment.hpp"
#include "records/json_text.hpp"

namespace ardel {

//! One item on a session's board. JSON-valued fields hold null when absent.
struct BoardItem {
  std::string key;
  std::optional<std::string> say;
  Json blocks = Json::array();
  bool wrap_up = false;
  std::optional<std::string> handoff;
  std::optional<bool> work_in_editor;
  Json milestone;  // {"done", "next"} when the move has `doneTitle`
  std::optional<std::string> reply;
  std::optional<std::string> try_question;
  std::optional<std::string> student;
  Json photos;
  Json check;
  std::int64_t created_at = 0;
};
void to_json(OrderedJson& out, const BoardItem& item);

//! The columns of one `board_items` row as stored.
struct BoardItemRow {
  std::string key;
  std::optional<std::string> say;
  std::string_view blocks;
  std::string_view move;
  std::int64_t created_at = 0;
};
//! A board item from its row: `blocks` that do not parse, or are not a list, read as the
//! empty list; a move that does not parse (or is not an object) gives every move-derived
//! field its absent value.
BoardItem board_item_from_row(const BoardItemRow& row);

//! One study session with its board.
struct SessionView {
  std::int64_t id = 0;
  std::int64_t course_id = 0;
  std::optional<std::int64_t> assignment_id;
  std::string track;
  std::optional<Milestone> milestone;
  bool claim_pending = false;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> ended_at;
  Json summary;  // null when none or it does not parse
  std::vector<BoardItem> items;
};
void to_json(OrderedJson& out, const SessionView& view);

//! One flash card due for review.
struct Card {
  std::string id;
  std::int64_t course_id = 0;
  std::string concept_name;  // key "concept"
  std::string front;
  std::string back;
  std::int64_t due_at = 0;
  double interval_days = 0.0;
  std::int64_t reps = 0;
};
void to_json(OrderedJson& out, const Card& card);

//! A concept's mastery as handed to the AI component.
struct MasteryEntry {
  std::string concept_name;  // key "concept"
  double score = 0.0;
  std::int64_t attempts = 0;
};
//! As a JSON value: keys come out attempts, concept, score.
Json mastery_entry_value(const MasteryEntry& entry);

}  // namespace ardel
