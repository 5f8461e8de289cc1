// The one reader of decimal numbers in typed answers, station files, dates and time
// differences. The decimal point is "." in every locale: the text is read by
// std::from_chars, never by the locale-dependent strtod family.
#pragma once

#include <optional>
#include <string_view>

// How much of a text the number takes.
enum class NumberExtent {
  whole_item,      // the text is one number and nothing else ("1 2" and "12A" are not)
  leading_number,  // the number the text begins with; what follows it is not looked at
};

struct NumberOptions {
  NumberExtent extent = NumberExtent::whole_item;
  bool d_exponent = false;      // "2.5D-2" as well as "2.5E-2" (BASIC's double-precision form)
  bool percent_prefix = false;  // one "%" before the number: the station files' overflow form
};

// A decimal number: an optional sign, digits with at most one decimal point (at least one
// digit: "5." and ".5" are numbers, "." is not), then optionally an exponent: "E" or "e"
// (and "D" or "d" with `d_exponent`), an optional sign and at least one digit.
//
// whole_item: the text exactly, blanks included (the caller strips what its rules strip);
// nothing when the text is not one number.
// leading_number: leading spaces skipped, then the longest start of the rest that is a
// number, so that an exponent letter without digits after it ends the number before it
// ("1E" is 1, "1E2" is 100); nothing when the text begins with no number.
//
// A value beyond the range of a double is an infinity of its sign and one too small to
// tell from zero is a zero of its sign, as strtod gives them; the caller decides whether it
// takes them.
std::optional<double> scan_number(std::string_view text, NumberOptions options);
