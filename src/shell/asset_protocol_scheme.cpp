// Answers the asset protocol's requests: a file of the scope, whole or by range, or a
// refusal that reads nothing. Main thread; the file's bytes are read by WebKit through
// the range stream.
#include <unistd.h>

#include "shell/app_impl.hpp"
#include "shell/asset_protocol_stream.hpp"

namespace ardel::shell {
namespace {

// Enough of the file's start for the content type's signatures.
constexpr std::size_t kSignatureBytes = kPdfMarkWindowBytes;
constexpr std::string_view kRefusal = "Not found";
constexpr std::string_view kRefusalType = "text/plain";

void refuse(WebKitURISchemeRequest* request, int status, std::string_view text) {
  finish_request(request, status, kRefusalType, std::string(text), asset_base_headers(kRefusalType));
}

std::string signature_bytes(const AssetFile& file) {
  std::string head(kSignatureBytes, '\0');
  const ssize_t got = pread(file.fd.get(), head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return head;
}

}  // namespace

void handle_asset_request(App::Impl& app, WebKitURISchemeRequest* request) {
  // Missing and outside files get one answer, so the page cannot probe the disk.
  if (origin_of(webkit_uri_scheme_request_get_uri(request)) != kAssetOrigin) return refuse(request, 404, kRefusal);
  const auto path = asset_file_path(webkit_uri_scheme_request_get_path(request));
  if (!path) return refuse(request, 404, kRefusal);
  auto file = app.asset_scope.open(*path);
  if (!file) return refuse(request, 404, kRefusal);

  SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = request_headers ? soup_message_headers_get_one(request_headers, "Range") : nullptr;
  const RangePlan plan = plan_range(range ? std::optional<std::string_view>(range) : std::nullopt, file->size);
  const std::string type = content_type_for(file->path.native(), signature_bytes(*file));
  HeaderList headers = asset_base_headers(type);
  for (auto& header : range_headers(plan, file->size)) headers.push_back(std::move(header));
  if (plan.kind == RangePlan::Kind::Unsatisfiable) {
    finish_request(request, range_status(plan), kRefusalType, std::string(), headers);
    return;
  }
  GRef<GInputStream> stream = file_range_stream(std::move(file->fd), plan.first, plan.length);
  finish_request(request, range_status(plan), type, stream.get(), static_cast<gint64>(plan.length), headers);
}

}  // namespace ardel::shell
