// What the graph tests share: a station's prediction terms for an interval, and an SVG or
// HTML document read back with libxml2 and searched with XPath.
#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "harmonic/constituent_factors.h"
#include "prediction/interval_prediction.h"
#include "prediction/station_data.h"
#include "stationfiles/station_file.h"

// Predicts for days days from start_day_number, with the middle day taken between the two ends. A
// file that cannot be opened gives an empty text, which goes on to the parser.
inline PredictionTerms example_station_terms(const std::string& file, double start_day_number,
                                             double days) {
  std::ifstream in(std::string(VELMAR_SOURCE_DIR) + "/stations/" + file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const StationData station = station_data_of(parse_station_file(text, 0), file);
  return predict_interval(station, start_day_number,
                          middle_day_number_of(start_day_number, start_day_number + days))
      .terms;
}

// A parsed document (XML, or HTML with `html`), its nodes found by XPath with the prefix
// "s" bound to the SVG namespace.
class ParsedDocument {
 public:
  explicit ParsedDocument(const std::string& text, bool html = false) {
    doc_ = html ? htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                 HTML_PARSE_NONET | HTML_PARSE_NOERROR)
                : xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET);
    // Throwing here leaks nothing, as no document or context exists yet.
    if (doc_ == nullptr) throw std::runtime_error("document does not parse");
    context_ = xmlXPathNewContext(doc_);
    // XPath 1.0 matches an unprefixed name only outside any namespace, so SVG elements need "s:".
    xmlXPathRegisterNs(context_, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
  }
  ~ParsedDocument() {
    // The context refers to the document, so it goes first.
    xmlXPathFreeContext(context_);
    xmlFreeDoc(doc_);
  }
  // A copy would free the same document twice.
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  // The pointers belong to the document and are valid only while this object lives. No match gives
  // an empty vector; an invalid expression throws.
  std::vector<xmlNodePtr> nodes(const std::string& xpath) const {
    std::vector<xmlNodePtr> found;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context_);
    if (result == nullptr) throw std::runtime_error("bad XPath " + xpath);
    if (result->nodesetval != nullptr) {
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        found.push_back(result->nodesetval->nodeTab[i]);
      }
    }
    // Frees the result set, not the document's nodes.
    xmlXPathFreeObject(result);
    return found;
  }

  // A missing attribute reads as an empty string, on which number throws because std::stod finds
  // no digits.
  static std::string attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
  }
  static double number(xmlNodePtr node, const char* name) {
    return std::stod(attribute(node, name));
  }
  // Joins the text of the node and its descendants, so a label split into child elements reads as
  // one string.
  static std::string text(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string s(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return s;
  }

 private:
  xmlDocPtr doc_ = nullptr;
  xmlXPathContextPtr context_ = nullptr;
};
