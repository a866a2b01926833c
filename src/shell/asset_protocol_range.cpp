#include <charconv>

#include "records/ascii_case.hpp"
#include "shell/asset_protocol.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kBytesUnit = "bytes=";
// Documents of the protocol run sandboxed: no script, no form, no plugin, an opaque origin,
// and they load nothing beyond pictures and media of the protocol itself.
constexpr std::string_view kSandboxPolicy =
    "sandbox; default-src 'none'; img-src asset: data:; media-src asset:; style-src 'unsafe-inline'";
// A PDF is shown by WebKit's own viewer, which does not run in a sandbox; the PDF's
// content itself runs no script of the page's kind, and loads nothing.
constexpr std::string_view kPdfPolicy = "default-src 'none'; img-src asset: data:; style-src 'unsafe-inline'";
constexpr std::string_view kPdfType = "application/pdf";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A run of decimal digits, nothing else; none on overflow.
std::optional<std::uint64_t> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool unit_matches(std::string_view text) {
  return records::ascii_lower(text.substr(0, kBytesUnit.size())) == kBytesUnit;
}

}  // namespace

RangePlan plan_range(std::optional<std::string_view> range_header, std::uint64_t size) {
  const RangePlan whole{RangePlan::Kind::Whole, 0, size};
  const RangePlan unsatisfiable{RangePlan::Kind::Unsatisfiable, 0, 0};
  if (!range_header) return whole;
  std::string_view spec = trimmed(*range_header);
  if (!unit_matches(spec)) return whole;
  spec = trimmed(spec.substr(kBytesUnit.size()));
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return whole;
  const std::string_view first_text = trimmed(spec.substr(0, dash)), last_text = trimmed(spec.substr(dash + 1));

  if (first_text.empty()) {  // "-N": the last N bytes
    const auto suffix = number(last_text);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return unsatisfiable;
    const std::uint64_t length = std::min(*suffix, size);
    return {RangePlan::Kind::Part, size - length, length};
  }
  const auto first = number(first_text);
  if (!first) return whole;
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    const auto given = number(last_text);
    if (!given || *given < *first) return whole;
    last = std::min(last, *given);
  }
  if (*first >= size) return unsatisfiable;
  return {RangePlan::Kind::Part, *first, last - *first + 1};
}

HeaderList asset_base_headers(std::string_view content_type) {
  return {{"X-Content-Type-Options", "nosniff"},
          {"Content-Security-Policy", std::string(content_type == kPdfType ? kPdfPolicy : kSandboxPolicy)},
          {"Cache-Control", "no-store"}};
}

int range_status(const RangePlan& plan) {
  switch (plan.kind) {
    case RangePlan::Kind::Part:
      return 206;
    case RangePlan::Kind::Unsatisfiable:
      return 416;
    case RangePlan::Kind::Whole:
      break;
  }
  return 200;
}

HeaderList range_headers(const RangePlan& plan, std::uint64_t size) {
  HeaderList headers{{"Accept-Ranges", "bytes"}};
  const std::string total = std::to_string(size);
  if (plan.kind == RangePlan::Kind::Part)
    headers.emplace_back("Content-Range", "bytes " + std::to_string(plan.first) + "-" +
                                              std::to_string(plan.first + plan.length - 1) + "/" + total);
  else if (plan.kind == RangePlan::Kind::Unsatisfiable)
    headers.emplace_back("Content-Range", "bytes */" + total);
  return headers;
}

}  // namespace ardel::shell
