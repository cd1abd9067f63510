// Texts and paths of the report's page, escaped so that no file name can add markup to it or
// make a link point elsewhere.
#pragma once

#include <string>

namespace plate::cli {

// A path as a relative URL: every byte but letters, digits, '-', '.', '_', '~' and '/'
// percent-encoded (so that a ':' cannot make it a scheme, nor '#' or '?' cut it).
std::string UrlPath(const std::string& path);
// A text for HTML, attributes included: <, >, &, " and ' as references, and control characters
// and bytes that are not UTF-8 as the messages show them (\n, \u001b, U+FFFD).
std::string HtmlText(const std::string& text);

}  // namespace plate::cli
