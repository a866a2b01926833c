// Writers of the session records, and board items read from their rows.

#include "records/record_object.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

// The move's member `key` when the move is an object that has it.
const Json* move_member(const Json& move, const char* key) {
  // A move that is null or a list counts as having no members, so callers need no check of their
  // own. The pointer leads into `move` and is good only while that value is left alone.
  if (!move.is_object()) return nullptr;
  const auto found = move.find(key);
  return found == move.end() ? nullptr : &*found;
}

// A member of another type counts as absent: {"reply": 5} gives no reply.
std::optional<std::string> move_text(const Json& move, const char* key) {
  const Json* value = move_member(move, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// The type test must come before get_ref, which throws when the value is not a string.
bool move_text_is(const Json& move, const char* key, std::string_view expected) {
  const Json* value = move_member(move, key);
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
}

// Copies the member and leaves the move whole, unlike take_move_value.
Json move_value_or_null(const Json& move, const char* key) {
  const Json* value = move_member(move, key);
  return value == nullptr ? Json(nullptr) : *value;
}

// The member taken out of the move (pictures can be large); null when the move lacks it.
Json take_move_value(Json& move, const char* key) {
  // Moving a member out leaves null under its key, so anything else that reads the same member has
  // to do so earlier.
  if (!move.is_object()) return nullptr;
  const auto found = move.find(key);
  return found == move.end() ? Json(nullptr) : std::move(*found);
}

}  // namespace

// Everything is read from one parsed copy of the move. The members that are moved out, photos and
// check, come after the reads that need the move intact.
BoardItem board_item_from_row(const BoardItemRow& row) {
  BoardItem item;
  item.key = row.key;
  item.say = row.say;
  auto blocks = parse_json_text(row.blocks);
  item.blocks = blocks && blocks->is_array() ? std::move(*blocks) : Json::array();
  Json move = stored_value_or_null(row.move);

  item.wrap_up = move_text_is(move, "action", "wrap_up");
  item.handoff = move_text(move, "handoff");
  // Only a real boolean is taken: the text "true" leaves the field unset, and a stored false stays
  // distinct from an absent one.
  if (const Json* in_editor = move_member(move, "workInEditor"); in_editor != nullptr && in_editor->is_boolean()) {
    item.work_in_editor = in_editor->get<bool>();
  }
  // The mere presence of doneTitle makes a milestone, whatever its type. {"doneTitle":"A"} gives
  // {"done":"A","next":null}.
  if (const Json* done = move_member(move, "doneTitle"); done != nullptr) {
    item.milestone = Json{{"done", *done}, {"next", move_value_or_null(move, "nextTitle")}};
  }
  item.reply = move_text(move, "reply");
  item.try_question = move_text(move, "tryQuestion");
  // A student move without usable text gives an empty string, so it still differs from a move of
  // another kind, which leaves the field absent.
  if (move_text_is(move, "action", "student")) {
    item.student = move_text(move, "text").value_or("");
  }
  item.photos = take_move_value(move, "photos");
  item.check = take_move_value(move, "check");
  item.created_at = row.created_at;
  return item;
}

void to_json(OrderedJson& out, const BoardItem& item) {
  // The number is the count of keys assigned below and should change with them; a smaller one
  // would only make the object grow and move its members. The order of the assignments is the
  // order of keys in the reply.
  out = records::record_object(13);
  out["key"] = item.key;
  out["say"] = json_or_null(item.say);
  out["blocks"] = item.blocks;
  out["wrapUp"] = item.wrap_up;
  out["handoff"] = json_or_null(item.handoff);
  out["workInEditor"] = json_or_null(item.work_in_editor);
  out["milestone"] = item.milestone;
  out["reply"] = json_or_null(item.reply);
  out["tryQuestion"] = json_or_null(item.try_question);
  out["student"] = json_or_null(item.student);
  out["photos"] = item.photos;
  out["check"] = item.check;
  out["createdAt"] = item.created_at;
}

// Assigning `items` converts each board item through the BoardItem writer above, so a session's
// board has the same form as a single item.
void to_json(OrderedJson& out, const SessionView& view) {
  out = records::record_object(10);
  out["id"] = view.id;
  out["courseId"] = view.course_id;
  out["assignmentId"] = json_or_null(view.assignment_id);
  out["track"] = view.track;
  out["milestone"] = json_or_null(view.milestone);
  out["claimPending"] = view.claim_pending;
  out["startedAt"] = view.started_at;
  out["endedAt"] = json_or_null(view.ended_at);
  out["summary"] = view.summary;
  out["items"] = view.items;
}

void to_json(OrderedJson& out, const Card& card) {
  out = records::record_object(8);
  out["id"] = card.id;
  out["courseId"] = card.course_id;
  out["concept"] = card.concept_name;
  out["front"] = card.front;
  out["back"] = card.back;
  out["dueAt"] = card.due_at;
  out["intervalDays"] = card.interval_days;
  out["reps"] = card.reps;
}

Json mastery_entry_value(const MasteryEntry& entry) {
  return Json{{"concept", entry.concept_name}, {"score", entry.score}, {"attempts", entry.attempts}};
}

// Writes the same two keys that the DoodleEntry table in shapes.hpp reads, so a renamed key has to
// change in both places.
Json doodle_entry_value(const DoodleEntry& entry) { return Json{{"id", entry.id}, {"tags", entry.tags}}; }

}  // namespace ardel
