// The "±H:MM" reader: a typed time difference of a subordinate station turned into hours.
#include "velcon/time_difference.h"

#include <cctype>
#include <cstdlib>
#include <string>

double leading_number_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0.0;
  // An exponent counts only when digits follow it ("1E" is 1, "1E2" is 100).
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponent_digits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exponent += text[j++];
      exponent_digits = true;
    }
    if (exponent_digits) number += exponent;
  }
  double value = std::strtod(number.c_str(), nullptr);
  return value;
}

double time_difference_hours(std::string_view answer) {
  double hours = leading_number_value(answer.substr(0, 2));
  double minutes =
      leading_number_value(answer.size() >= 2 ? answer.substr(answer.size() - 2) : answer);
  if (!answer.empty() && answer[0] == '-') return hours - minutes / 60.0;
  return hours + minutes / 60.0;
}
