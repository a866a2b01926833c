#pragma once
// What the opener hands to the default handler, once a URL is in its scope: mail links keep
// only their address and the to, cc, subject and body fields (a handler may attach the local
// file an `attach` field names); web addresses that name a user before the host, which hides
// the host they open, are refused with a text that names the URL.

#include <string>
#include <string_view>

#include "records/expected.hpp"

namespace ardel::shell {

Expected<std::string, std::string> url_to_open(std::string_view url);

}  // namespace ardel::shell
