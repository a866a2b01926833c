#pragma once
// Where the parts of a WordprocessingML package are: found by following its relationships,
// as the Open Packaging Conventions define, never by fixed part names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/docx/part_input.hpp"

namespace ardel::files {

// One relationship of a relationships part, as written there.
struct Relationship {
  std::string type;
  std::string target;
  bool external = false;  // TargetMode="External": not a part of the package
};

// The relationships of a relationships part, in its order; none when there is no part
// (null) or it cannot be read as XML or declares a document type.
std::vector<Relationship> read_relationships(PartInput* part);

// The ZIP entry name of the relationships part of the part with ZIP entry name `part`
// ("word/_rels/document.xml.rels" for "word/document.xml"); of the package itself for "".
std::string relationships_part_of(std::string_view part);

// The ZIP entry name of the part an internal relationship's target names, resolved against
// its source (a ZIP entry name; "" for the package): "styles.xml" of "word/document.xml"
// is "word/styles.xml", "/word/styles.xml" is itself. Nothing when the target names no
// part of the package: empty, with a scheme, an authority, a query or a fragment, with an
// empty segment, or climbing above the package's root.
std::optional<std::string> resolve_target(std::string_view source, std::string_view target);

// The part the first internal relationship of type `kind` of `source` targets ("styles"
// for the styles part; in either the transitional or the strict namespace of relationship
// types), resolved against `source`; nothing when it has none that names a part.
std::optional<std::string> related_part(const std::vector<Relationship>& relationships, std::string_view source,
                                        std::string_view kind);

}  // namespace ardel::files
