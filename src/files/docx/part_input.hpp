#pragma once
// A part's XML as the pull reader takes it: in pieces, as it parses, so that no part is ever
// held whole; and how its reading ended.

#include <optional>
#include <string>

namespace ardel::files {

// Whether the part was cut at the size limit; the walk then ends quietly where the XML
// breaks off.
enum class PartEnd { whole, cut };

class PartInput {
 public:
  virtual ~PartInput() = default;
  // Fills `buffer` with up to `size` next bytes of the part: how many, 0 at its end, -1 when
  // it cannot be read on (`failure` then says why).
  virtual int read(char* buffer, int size) = 0;
  PartEnd end() const { return end_; }
  const std::optional<std::string>& failure() const { return failure_; }

 protected:
  PartEnd end_ = PartEnd::whole;
  std::optional<std::string> failure_;
};

}  // namespace ardel::files
