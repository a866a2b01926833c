// Names are compared as written, prefix included, as in the rest of the walk.

#include "files/docx/math.hpp"

#include <string_view>

namespace ardel::files {
namespace {

std::string_view local_name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

bool has_prefix(const xmlNode* node, std::string_view prefix) {
  return node->ns != nullptr && node->ns->prefix != nullptr &&
         std::string_view(reinterpret_cast<const char*>(node->ns->prefix)) == prefix;
}

bool is_math(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && has_prefix(node, "m") && local_name(node) == name;
}

const xmlNode* child(const xmlNode* node, std::string_view name) {
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (is_math(c, name)) return c;
  }
  return nullptr;
}

// The m:val of a property element (m:begChr under m:dPr, ...), if it is there.
const xmlChar* property(const xmlNode* node, std::string_view properties, std::string_view name) {
  const xmlNode* holder = child(node, properties);
  const xmlNode* item = holder != nullptr ? child(holder, name) : nullptr;
  if (item == nullptr) return nullptr;
  for (const xmlAttr* a = item->properties; a != nullptr; a = a->next) {
    const bool math_prefix = a->ns != nullptr && a->ns->prefix != nullptr &&
                             std::string_view(reinterpret_cast<const char*>(a->ns->prefix)) == "m";
    if (math_prefix && std::string_view(reinterpret_cast<const char*>(a->name)) == "val") {
      return a->children != nullptr && a->children->content != nullptr ? a->children->content
                                                                       : reinterpret_cast<const xmlChar*>("");
    }
  }
  return reinterpret_cast<const xmlChar*>("");
}

std::string property_or(const xmlNode* node, std::string_view properties, std::string_view name,
                        std::string_view fallback) {
  const xmlChar* value = property(node, properties, name);
  return std::string(value != nullptr ? std::string_view(reinterpret_cast<const char*>(value)) : fallback);
}

bool is_single_character(std::string_view text) {
  if (text.empty()) return false;
  std::size_t at = 1;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at == text.size();
}

bool is_word(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
    if (!alnum) return false;
  }
  return true;
}

// Whether the text is one parenthesised group already, as "(x+1)".
bool is_group(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0 && i + 1 < text.size()) return false;
  }
  return depth == 0;
}

// An operand as it can stand beside an operator without changing what it means.
std::string operand(const std::string& text) {
  if (is_word(text) || is_single_character(text) || is_group(text)) return text;
  return "(" + text + ")";
}

std::string render(const xmlNode* node);

std::string render_children(const xmlNode* node) {
  std::string out;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) out += render(c);
  return out;
}

std::string render_child(const xmlNode* node, std::string_view name) {
  const xmlNode* c = child(node, name);
  return c != nullptr ? render_children(c) : std::string();
}

std::string text_of(const xmlNode* node) {
  std::string out;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (c->type == XML_TEXT_NODE && c->content != nullptr) out += reinterpret_cast<const char*>(c->content);
  }
  return out;
}

std::string scripts(const xmlNode* node) {
  std::string out;
  const std::string sub = render_child(node, "sub");
  const std::string sup = render_child(node, "sup");
  if (!sub.empty()) out += "_" + operand(sub);
  if (!sup.empty()) out += "^" + operand(sup);
  return out;
}

std::string radical(const xmlNode* node) {
  const std::string degree = render_child(node, "deg");
  const std::string base = render_child(node, "e");
  if (degree.empty() || degree == "2") return "\u221a(" + base + ")";
  if (degree == "3") return "\u221b(" + base + ")";
  if (degree == "4") return "\u221c(" + base + ")";
  return "\u221a(" + degree + "&" + base + ")";
}

std::string delimited(const xmlNode* node) {
  std::string out = property_or(node, "dPr", "begChr", "(");
  const std::string separator = property_or(node, "dPr", "sepChr", "|");
  bool first = true;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (!is_math(c, "e")) continue;
    if (!first) out += separator;
    out += render_children(c);
    first = false;
  }
  return out + property_or(node, "dPr", "endChr", ")");
}

std::string function(const xmlNode* node) {
  const std::string name = render_child(node, "fName");
  const std::string argument = render_child(node, "e");
  if (argument.empty() || is_group(argument) || argument.front() == '[') return name + argument;
  return name + (is_word(argument) || is_single_character(argument) ? " " + argument : "(" + argument + ")");
}

// Rows of an array of equations, or of a matrix with its cells.
std::string rows(const xmlNode* node, std::string_view row, std::string_view separator) {
  std::string out;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (!is_math(c, row)) continue;
    if (!out.empty()) out += separator;
    if (row != "mr") {
      out += render_children(c);
      continue;
    }
    std::string cells;
    for (const xmlNode* e = c->children; e != nullptr; e = e->next) {
      if (!is_math(e, "e")) continue;
      if (!cells.empty()) cells += ", ";
      cells += render_children(e);
    }
    out += cells;
  }
  return out;
}

std::string render(const xmlNode* node) {
  if (node->type != XML_ELEMENT_NODE) return {};
  const std::string_view name = local_name(node);
  // Properties (m:rPr, w:rPr, m:fPr, m:ctrlPr, ...) hold no text.
  if (name.size() > 2 && name.ends_with("Pr")) return {};
  if (has_prefix(node, "w")) return name == "t" ? text_of(node) : render_children(node);
  if (!has_prefix(node, "m")) return render_children(node);
  if (name == "t") return text_of(node);
  if (name == "f") return operand(render_child(node, "num")) + "/" + operand(render_child(node, "den"));
  if (name == "sSup" || name == "sSub" || name == "sSubSup")
    return operand(render_child(node, "e")) + scripts(node);
  if (name == "sPre") return scripts(node) + operand(render_child(node, "e"));
  if (name == "rad") return radical(node);
  if (name == "d") return delimited(node);
  if (name == "nary") {
    return property_or(node, "naryPr", "chr", "\u222b") + scripts(node) + " " + render_child(node, "e");
  }
  if (name == "func") return function(node);
  if (name == "limLow") return render_child(node, "e") + "_" + operand(render_child(node, "lim"));
  if (name == "limUpp") return render_child(node, "e") + "^" + operand(render_child(node, "lim"));
  if (name == "acc") return render_child(node, "e") + property_or(node, "accPr", "chr", "\u0302");
  if (name == "eqArr") return rows(node, "e", "\n");
  if (name == "m") return "[" + rows(node, "mr", "; ") + "]";
  if (name == "oMathPara") return rows(node, "oMath", "\n");
  return render_children(node);
}

}  // namespace

std::string linear_math(const xmlNode* node) { return node != nullptr ? render(node) : std::string(); }

}  // namespace ardel::files
