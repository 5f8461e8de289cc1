// The number output of both programs: free format and the "#" templates, with rounding,
// right alignment and the "%" overflow form.
#pragma once

#include <string>
#include <string_view>

// Free format: a blank (or "-" for a negative value), the digits with no trailing zeros
// and no zero before the point below 1 (".5"), then one blank. At most 15 significant
// digits; outside 1E-15..1E+15 in magnitude an exponent form such as 1E+20 or 2.5E-16.
std::string format_free(double value);
// Free format without its trailing blank (axis labels).
std::string format_free_trimmed(double value);

// A numeric template such as "####.#", "##.###", "#", "## HRS   " or "####.#   ": the
// run of "#" and "." is the number field (every "#" one digit position, a minus sign
// taking one; rounded to the decimals shown, ties away from zero judged on the value's
// decimal digits to 15 significant figures); text before and after the field is copied.
// A value too wide for the field (judged after rounding) is printed whole with the
// template's decimals, preceded by "%". A negative value that rounds to zero keeps its
// sign ("  -0.0"). A value that is not a finite number (which the programs' arithmetic
// never hands over: an overflow is failure 6 first) gives the overflow marker and "INF",
// "-INF" or "NAN" in place of the field; free format shows " INF ", "-INF ", " NAN ".
std::string format_using(double value, std::string_view template_text);
// The same by the value's decimal digits alone (to_chars), which format_using takes where its
// quicker integer rounding cannot decide: for the tests that compare the two.
std::string format_using_by_decimal_digits(double value, std::string_view template_text);

// The text template "\    \" of width n + 2: the first `width` characters of the text,
// blank-padded.
std::string format_text_field(std::string_view text, int width);
