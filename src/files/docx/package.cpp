// Part names are URIs inside the package: a relationship's target is a relative reference
// resolved against its source part's name (RFC 3986), and a part's ZIP entry name is its
// part name without the leading slash.

#include "files/docx/package.hpp"

#include <array>

#include "files/docx/xml.hpp"

namespace ardel::files {
namespace {

// The Transitional and Strict forms of Office Open XML; a relationship's type is one of these
// followed directly by its kind.
constexpr std::array<std::string_view, 2> kRelationshipTypeBases{
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/"};

// Relationship elements are matched whatever prefix the part binds to their namespace, so
// "r:Relationship" counts as well.
std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

class RelationshipsReader {
 public:
  explicit RelationshipsReader(std::vector<Relationship>& relationships) : relationships_(relationships) {}

  void start(xmlTextReader* reader, std::string_view name, bool /*empty*/) {
    if (local_name(name) != "Relationship") return;
    const auto type = attribute(reader, "Type");
    const auto target = attribute(reader, "Target");
    // Without a type it could not be looked up and without a target it leads nowhere, so it is
    // left out.
    if (!type || !target) return;
    relationships_.push_back({*type, *target, attribute(reader, "TargetMode").value_or("") == "External"});
  }
  void end(std::string_view /*name*/) {}
  static bool done() { return false; }

 private:
  std::vector<Relationship>& relationships_;
};

}  // namespace

std::vector<Relationship> read_relationships(PartInput* part) {
  std::vector<Relationship> relationships;
  RelationshipsReader reader(relationships);
  if (part == nullptr || !walk_part_elements(*part, reader)) return {};
  return relationships;
}

// "word/document.xml" gives "word/_rels/document.xml.rels". An empty name gives "_rels/.rels", the
// relationships of the package itself.
std::string relationships_part_of(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
  const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

// From "word/document.xml", the target "../media/a.png" becomes "word/../media/a.png" and then
// "media/a.png". Nothing is returned for a target that cannot name a part.
std::optional<std::string> resolve_target(std::string_view source, std::string_view target) {
  if (target.empty() || target.starts_with("//") || target.find_first_of("?#") != std::string_view::npos)
    return std::nullopt;
  // A colon before any slash begins a scheme.
  if (target.substr(0, target.find('/')).find(':') != std::string_view::npos) return std::nullopt;
  std::string path;
  if (target.front() == '/') {
    path = target.substr(1);
  } else {
    const std::size_t slash = source.rfind('/');
    if (slash != std::string_view::npos) path = source.substr(0, slash + 1);
    path += target;
  }
  std::vector<std::string_view> segments;
  // The segments are views into `path`, which must stay unchanged until the name is joined.
  const std::string_view all(path);
  // Running up to and including the size yields an empty last segment after a closing slash, so
  // "word/" is refused like "word//a".
  for (std::size_t at = 0; at <= all.size();) {
    std::size_t end = all.find('/', at);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view segment = all.substr(at, end - at);
    if (segment == "..") {
      // A target that climbs above the package root is refused, not held at the root.
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
    } else if (segment.empty()) {
      return std::nullopt;
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }
  if (segments.empty()) return std::nullopt;
  std::string name;
  for (const std::string_view segment : segments) {
    if (!name.empty()) name.push_back('/');
    name.append(segment);
  }
  return name;
}

// The first internal relationship of the kind whose target resolves; one that does not resolve is
// passed over and the search goes on. The result is only a name: whether the package holds such a
// part is not checked.
std::optional<std::string> related_part(const std::vector<Relationship>& relationships, std::string_view source,
                                        std::string_view kind) {
  for (const Relationship& relationship : relationships) {
    if (relationship.external) continue;
    const std::string_view type(relationship.type);
    bool of_kind = false;
    // The sizes must add up exactly, so that nothing can stand between base and kind and a longer
    // kind with the same ending does not match.
    for (const std::string_view base : kRelationshipTypeBases)
      of_kind =
          of_kind || (type.size() == base.size() + kind.size() && type.starts_with(base) && type.ends_with(kind));
    if (!of_kind) continue;
    if (auto part = resolve_target(source, relationship.target)) return part;
  }
  return std::nullopt;
}

}  // namespace ardel::files
