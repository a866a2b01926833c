/*
 * Turns the page's JSON options into an open dialog and the student's choice back into JSON. The
 * operation parses and checks everything before it looks up the window, so a bad option is refused
 * without a dialog being shown. The responder then moves into a callback, which answers once the
 * dialog reports its outcome. The extension check in the parser and the glob builder belong
 * together: the first keeps out characters that the second would pass into a pattern unescaped.
 */
#include "shell/dialogs.hpp"

#include <memory>

#include <glib.h>

#include "shell/dialogs_gtk.hpp"
#include "shell/operation_args.hpp"

namespace ardel::shell {
namespace {

// Filters and extensions a page could reasonably send; more is refused, not truncated.
constexpr std::size_t kMaxFilters = 32;
constexpr std::size_t kMaxExtensions = 64;

// Names the JSON type that came, not its value: a title of 5 gives "invalid type: number, expected
// a string".
std::string expected(std::string_view what, const nlohmann::json& got) {
  return "invalid type: " + std::string(got.type_name()) + ", expected " + std::string(what);
}

// Folds a missing key and an explicit null into nullptr, so callers treat both as not given. The
// result points into `object` and must not outlive it.
const nlohmann::json* present(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Refuses path separators and glob characters, because extension_pattern copies such characters as
// they are: "*" would become "*.*" and match far more than one extension. An inner dot passes, as
// in "tar.gz".
bool plain_extension(const std::string& extension) {
  return !extension.empty() && extension.find_first_of("/*?[]\\") == std::string::npos;
}

// One bad filter or extension refuses the whole list; no partial list is returned.
Expected<std::vector<DialogFilter>, OptionError> parse_filters(const nlohmann::json& list) {
  // The message spells out the 32, so it has to change together with kMaxFilters.
  if (!list.is_array() || list.size() > kMaxFilters)
    return unexpected(OptionError{"filters", expected("a list of at most 32 filters", list)});
  std::vector<DialogFilter> filters;
  for (const auto& item : list) {
    const auto* name = item.is_object() ? present(item, "name") : nullptr;
    const auto* extensions = item.is_object() ? present(item, "extensions") : nullptr;
    if (name == nullptr || !name->is_string() || extensions == nullptr || !extensions->is_array() ||
        extensions->size() > kMaxExtensions)
      return unexpected(OptionError{"filters", expected("a filter {name, extensions}", item)});
    DialogFilter filter{name->get<std::string>(), {}};
    for (const auto& extension : *extensions) {
      if (!extension.is_string() || !plain_extension(extension.get<std::string>()))
        return unexpected(OptionError{"filters", "not a plain extension: " + json_text(extension)});
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

// Stops at the first wrong option and names its key. Keys it does not know are ignored, and absent
// ones keep the defaults of OpenDialogOptions.
Expected<OpenDialogOptions, OptionError> parse_open_dialog_options(const nlohmann::json& options) {
  OpenDialogOptions out;
  if (options.is_null()) return out;
  if (!options.is_object()) return unexpected(OptionError{"options", expected("the dialog's options", options)});
  // The choice of field below tests for "title" alone, so a third key added to this list would
  // land in default_path. The loop over the booleans works the same way.
  for (const char* key : {"title", "defaultPath"}) {
    const auto* value = present(options, key);
    if (value == nullptr) continue;
    if (!value->is_string()) return unexpected(OptionError{key, expected("a string", *value)});
    (std::string_view(key) == "title" ? out.title : out.default_path) = value->get<std::string>();
  }
  for (const char* key : {"directory", "multiple"}) {
    const auto* value = present(options, key);
    if (value == nullptr) continue;
    if (!value->is_boolean()) return unexpected(OptionError{key, expected("a boolean", *value)});
    (std::string_view(key) == "directory" ? out.directory : out.multiple) = value->get<bool>();
  }
  if (const auto* filters = present(options, "filters")) {
    auto parsed = parse_filters(*filters);
    if (!parsed) return unexpected(std::move(parsed.error()));
    out.filters = std::move(*parsed);
  }
  return out;
}

// The shape follows `multiple`, not the number of paths: one path chosen with `multiple` set is
// still a list of one. An empty choice counts as cancelled.
nlohmann::json dialog_answer(const std::optional<std::vector<std::string>>& chosen, bool multiple) {
  if (!chosen || chosen->empty()) return nullptr;
  if (multiple) return *chosen;
  return chosen->front();
}

// Each ASCII letter becomes a class of its two cases and other bytes stay as they are: "mp4" gives
// "*.[mM][pP]4". The g_ascii functions ignore the locale, so the pattern is the same on every
// system.
std::string extension_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c)), upper = static_cast<char>(g_ascii_toupper(c));
    if (lower == upper) {
      pattern += c;
    } else {
      pattern.append({'[', lower, upper, ']'});
    }
  }
  return pattern;
}

namespace {

// The page's arguments are the options themselves. The answer waits for the student.
void open_dialog(OperationContext& context, Invocation& call) {
  OperationArgs args(call);
  if (args.refused_too_deep("options")) return;
  auto parsed = parse_open_dialog_options(args.body());
  if (!parsed) {
    args.refuse(parsed.error().key, parsed.error().reason);
    return;
  }
  auto* window = window_of(context, call);
  if (window == nullptr) return;
  // Copied out because the callback can run after this function has returned and `parsed` is gone.
  const bool multiple = parsed->multiple;
  // Taken from the call only after the checks above, which still use the call. The shared pointer
  // lets copies of the callback hold the same responder.
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  window->open_dialog(*parsed, [responder, multiple](const std::optional<std::vector<std::string>>& chosen) {
    responder->respond(Answer::json(json_text(dialog_answer(chosen, multiple))));
  });
}

constexpr Operation kDialogOperations[] = {
    {"shell.dialog.open", open_dialog},
};

}  // namespace

Plugin dialogs_plugin() { return {"dialogs", kDialogOperations}; }

}  // namespace ardel::shell
