// Names and code as the markup formats (XML, HTML, Markdown, CSV) write them.
// Every one first makes the bytes valid UTF-8 by the rule of the JSON output:
// a byte that is no part of a valid UTF-8 sequence stands for the code point
// of the same value (U+0080..U+00FF). Control characters other than tab and
// the line ends, which XML cannot hold at all, become their pictures
// (U+2400..U+241F, U+2421 for DEL), so that every output stays well formed.
#pragma once

#include <string>
#include <string_view>

namespace twinscope::cli {

// Valid UTF-8 after the rule above, nothing else changed.
std::string AsUtf8(std::string_view bytes);
// A file name as every text-like output writes it: on one line, valid UTF-8,
// and reversible, so that two names never read alike. A backslash becomes
// \\, a control character \n, \r, \t, \v, \f or \xHH (DEL \x7f), and a
// byte that is no part of valid UTF-8 \xHH; everything else stays. The
// markup escapes above then apply to the result.
std::string NameText(std::string_view bytes);
// Text for an XML or HTML attribute or element: & < > " ' as references,
// and in attributes tab and line ends too (an attribute value would fold them).
std::string XmlText(std::string_view bytes, bool attribute = true);
// Text for a CDATA section: "]]>" is split over two sections.
std::string XmlCdata(std::string_view bytes);
// Text for a Markdown table cell or list item: one line, with every
// character that Markdown or HTML would read as markup escaped.
std::string MarkdownText(std::string_view bytes);
// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view bytes);

}  // namespace twinscope::cli
