/*
 * Builds the text of the content security policy: document_policy adds the script hashes to a
 * copy, and policy_text joins the directives.
 */
#include <algorithm>

#include "shell/shell.hpp"

namespace ardel::shell {

std::string policy_text(const Policy& policy) {
  std::string text;
  for (const auto& directive : policy) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const auto& source : directive.sources) text += ' ' + source;
  }
  return text;
}

std::string document_policy(const Policy& configured, std::span<const std::string> script_hashes) {
  Policy policy = configured;
  if (!script_hashes.empty()) {
    auto script_src = std::find_if(policy.begin(), policy.end(),
                                   [](const PolicyDirective& d) { return d.name == "script-src"; });
    if (script_src == policy.end()) {
      policy.push_back({"script-src", {}});
      // push_back may move the elements, so the iterator is taken anew.
      script_src = std::prev(policy.end());
    }
    auto& sources = script_src->sources;
    // A script-src replaces the default-src fallback for scripts, so without 'self' the page's own
    // script files would be blocked. With hash H, default-src 'self' becomes default-src 'self';
    // script-src 'self' H.
    if (std::find(sources.begin(), sources.end(), "'self'") == sources.end())
      sources.insert(sources.begin(), "'self'");
    sources.insert(sources.end(), script_hashes.begin(), script_hashes.end());
  }
  return policy_text(policy);
}

}  // namespace ardel::shell
