/*
 * Turns a station's facts into the credit shown with its predictions. station_credit gathers
 * source, attribution and licence and marks terms that forbid commercial use by searching the
 * licence text; credit_line joins the result into one line and relies on that mark. Both look for
 * the same phrase in lower-cased text, so the line does not state the restriction twice.
 */
#include "stationfiles/station_credit.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* not_commercial_words = "not for commercial use";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Terms that forbid commercial use, as the sources word them: the world tide database's
// Creative Commons NonCommercial licences ("cc-by-nc-4.0"), xtide-data's restriction
// "Non-commercial use only", or the words themselves.
bool forbids_commercial_use(const std::string& licence) {
  const std::string l = lower(licence);
  return l.find(not_commercial_words) != std::string::npos ||
         l.find("non-commercial") != std::string::npos ||
         l.find("noncommercial") != std::string::npos || l.find("by-nc") != std::string::npos ||
         l.find("by nc") != std::string::npos;
}

}  // namespace

std::optional<StationCredit> station_credit(const StationFacts& facts) {
  // A source_id alone makes no credit; beside an attribution or licence it stands as the source,
  // without a leading blank.
  if (facts.source.empty() && facts.attribution.empty() && facts.licence.empty())
    return std::nullopt;
  StationCredit credit;
  credit.source = facts.source;
  if (!facts.source_id.empty())
    credit.source += (credit.source.empty() ? "" : " ") + facts.source_id;
  credit.attribution = facts.attribution;
  credit.licence = facts.licence;
  credit.not_for_commercial_use = forbids_commercial_use(facts.licence);
  return credit;
}

std::string credit_line(const StationCredit& credit) {
  std::string line = credit.attribution.empty() ? credit.source : credit.attribution;
  if (!credit.licence.empty()) line += (line.empty() ? "" : "; ") + credit.licence;
  // The licence "cc-by-nc-4.0" sets the mark without holding the phrase, so the line ends
  // "cc-by-nc-4.0; not for commercial use".
  if (credit.not_for_commercial_use &&
      lower(credit.licence).find(not_commercial_words) == std::string::npos)
    line += std::string(line.empty() ? "" : "; ") + not_commercial_words;
  return line;
}
