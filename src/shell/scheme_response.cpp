// Finishing a request of one of the shell's schemes with a status, a type and headers.
#include "shell/app_impl.hpp"

namespace ardel::shell {

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, GInputStream* body,
                    gint64 length, const HeaderList& headers) {
  GRef<WebKitURISchemeResponse> response = adopt(webkit_uri_scheme_response_new(body, length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The header list replaces the response's own, the content type included, so it goes in too.
  soup_message_headers_set_content_type(soup_headers, std::string(content_type).c_str(), nullptr);
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
                    const HeaderList& headers) {
  const auto length = static_cast<gint64>(body.size());
  auto* held = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, held);
  GRef<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  finish_request(request, status, content_type, stream.get(), length, headers);
}

}  // namespace ardel::shell
