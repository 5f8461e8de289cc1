// The SVG of a graph, written directly from its geometry: labels as <text>, every mark with
// data attributes saying what it marks (kind, UTC instant, value), so that screen readers and
// tests can read it.
#pragma once

#include <string>

#include "graphs/graph_geometry.h"

// A whole SVG document.
std::string svg_document(const GraphGeometry& geometry);
// The <svg> element alone (for inlining in HTML), with the given class.
std::string svg_element(const GraphGeometry& geometry, const std::string& css_class = "graph");

// Text with &, <, > and " escaped for XML.
std::string xml_escaped(const std::string& text);
