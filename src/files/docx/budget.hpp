#pragma once
// The one budget of a Word document's walk: every byte it writes (text, list labels, tabs,
// breaks, separators, symbols, note references, equations, note lines) and every record it
// keeps for later (a note, a note's number, a piece of an open equation) is taken from it,
// visible or not. Once spent, the walk ends where it stands and the text counts as cut.

#include <cstddef>
#include <string_view>

namespace ardel::files {

class TextBudget {
 public:
  // Many times the bytes of the longest text kept (every character of four bytes, with
  // the white space a document puts between them), and little memory.
  static constexpr std::size_t kBytes = 2u << 20;
  // What a kept record costs beside its text.
  static constexpr std::size_t kRecordBytes = 32;

  explicit TextBudget(std::size_t bytes = kBytes) : left_(bytes) {}

  // Takes `bytes`; false, and spent from then on, when fewer are left.
  bool take(std::size_t bytes) {
    if (bytes > left_) {
      left_ = 0;
      spent_ = true;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  // The longest prefix of whole characters of `text` that is left, taken; all of it but
  // when the budget is spent by it.
  std::string_view fit(std::string_view text);

  // Spends what is left: nothing more is written.
  void spend() {
    left_ = 0;
    spent_ = true;
  }

  std::size_t left() const { return left_; }
  bool spent() const { return spent_; }

 private:
  std::size_t left_;
  bool spent_ = false;
};

}  // namespace ardel::files
