/*
 * Connects two WebKit signals that keep the view within the addresses the policy functions allow.
 * An address is judged twice: on_decide_policy asks navigation_allowed before the request leaves,
 * and frame_may_show once the response tells the frame. A refusal ignores the decision and returns
 * TRUE, while FALSE leaves it to WebKit's default.
 */
#include "shell/navigation.hpp"

#include <webkit2/webkit2.h>

namespace ardel::shell {
namespace {

using Origins = std::vector<std::string>;

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const Origins& origins = *static_cast<const Origins*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (navigation_allowed(uri ? uri : "", origins)) return FALSE;  // WebKit's default: use
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // An asset address passes the navigation step whatever its frame, so this second check is what
    // stops it from filling the main frame.
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
      const FrameKind frame = webkit_response_policy_decision_is_main_frame_main_resource(response_decision)
                                  ? FrameKind::Main
                                  : FrameKind::Sub;
      if (frame_may_show(uri ? uri : "", frame, origins)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// No new window: returning no view refuses it.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void attach_navigation_policy(WebKitWebView* view, const std::vector<std::string>& page_origins) {
  // The handler keeps the address of the caller's vector, not a copy, so the vector must stay in
  // place while the view can emit.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                   const_cast<std::vector<std::string>*>(&page_origins));
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace ardel::shell
