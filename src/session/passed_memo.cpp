// The memo of passed board items: by item key, the texts found in the writer's form.

#include "session/passed_memo.hpp"

#include <string>
#include <unordered_map>

namespace ardel::session {
namespace {

// The most text the memo keeps; a longer board's later items are checked at each read.
constexpr std::size_t kKeptTextBytes = std::size_t{8} << 20;

struct PassedItem {
  std::string blocks;
  std::string move;
  MoveMembers members;  // views into `move`
};

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

struct Memo {
  std::mutex mutex;
  std::int64_t session_id = 0;
  std::size_t bytes = 0;
  std::unordered_map<std::string, PassedItem, KeyHash, std::equal_to<>> items;
};

Memo& memo() {
  static Memo shared;
  return shared;
}

// `view` (empty or within `from`) as the same span of `to`, a copy of `from`.
std::string_view rebased(std::string_view view, std::string_view from, const std::string& to) {
  if (view.empty()) return view;
  return {to.data() + (view.data() - from.data()), view.size()};
}

MoveMembers rebased(const MoveMembers& members, std::string_view from, const std::string& to) {
  return MoveMembers{rebased(members.action, from, to),       rebased(members.check, from, to),
                     rebased(members.done_title, from, to),   rebased(members.handoff, from, to),
                     rebased(members.next_title, from, to),   rebased(members.photos, from, to),
                     rebased(members.reply, from, to),        rebased(members.text, from, to),
                     rebased(members.try_question, from, to), rebased(members.work_in_editor, from, to)};
}

}  // namespace

PassedMemo::PassedMemo(std::int64_t session_id) : lock_(memo().mutex) {
  Memo& shared = memo();
  if (shared.session_id == session_id) return;
  shared.items.clear();
  shared.bytes = 0;
  shared.session_id = session_id;
}

const MoveMembers* PassedMemo::passed(std::string_view key, std::string_view blocks, std::string_view move) {
  Memo& shared = memo();
  const auto found = shared.items.find(key);
  if (found != shared.items.end() && found->second.blocks == blocks && found->second.move == move)
    return &found->second.members;
  if (blocks.empty() || blocks.front() != '[' || !is_written_form(blocks) || !is_written_object(move, checked_))
    return nullptr;
  const std::size_t size = key.size() + blocks.size() + move.size();
  if (found != shared.items.end()) {
    shared.bytes -= found->first.size() + found->second.blocks.size() + found->second.move.size();
    shared.items.erase(found);
  }
  if (shared.bytes + size > kKeptTextBytes) return &checked_;
  shared.bytes += size;
  PassedItem& kept = shared.items.try_emplace(std::string(key)).first->second;
  kept.blocks = blocks;
  kept.move = move;
  kept.members = rebased(checked_, move, kept.move);
  return &kept.members;
}

}  // namespace ardel::session
