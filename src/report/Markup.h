#pragma once

// Texts from the log made safe for the files the report writes: HTML text
// and attribute values, URL paths, CSV fields.

#include <string>
#include <string_view>

namespace fragtally::report {

// UTF-8 text as HTML, for element content and quoted attribute values
// alike: & < > " ' become references; control characters are shown as the
// text report shows them ("\t", "\x01", ...), since HTML allows none of
// them; bytes that are not UTF-8 (a file name from the command line may
// hold any) become U+FFFD.
std::string Html(std::string_view utf8);

// Bytes as one segment of a relative URL: everything but letters, digits
// and "-._~" is percent-encoded, so a file name cannot end the path, start
// a query or read as a scheme.
std::string UrlSegment(std::string_view bytes);

// One CSV text field (RFC 4180): control characters shown as the text
// report shows them ("\t", "\0", "\x1b", ...), then quoted when it holds a
// comma or a quote, with quotes doubled; otherwise as it is. A text that a
// spreadsheet would take for a formula (it starts with = + - @, a tab or a
// CR) gets a leading "'". Numbers are written as they are, not through this.
std::string CsvField(std::string_view text);

}  // namespace fragtally::report
