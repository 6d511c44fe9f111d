#pragma once
// The registrable domain of a web address under the Public Suffix List (libpsl's built-in
// list, private section included): the label before the public suffix and the suffix, so
// that "https://login.example.co.uk/x" and "example.co.uk" belong together.

#include <QString>

#include <optional>

namespace tamsora {

// The host of an address as the suffix list sees it: every leading "http://" and
// "https://" removed, the rest cut at the first "/" and read as a URL authority (user info
// and port dropped, lower-cased, international names in their ASCII form). "" when there
// is no host; none when the text does not parse.
std::optional<QString> addressHost(const QString& url);

// The registrable domain of the address's host; "" when it has none (a bare public suffix,
// a single label). An IP address is its own domain, so it matches only itself. When the
// text does not parse, "提取域名失败: ..." is logged and the text in lower case returned.
QString registrableDomain(const QString& url);

}  // namespace tamsora
