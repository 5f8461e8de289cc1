// The PNG of a graph, drawn with cairo from the same geometry as the SVG.
#pragma once

#include <string>

#include "graphs/graph_geometry.h"

// Writes the graph to `path`; false when cairo cannot write it (the reason in `error`).
bool write_png_graph(const GraphGeometry& geometry, const std::string& path, std::string& error);
