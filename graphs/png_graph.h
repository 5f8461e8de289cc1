// The PNG of a graph, drawn with cairo from the same geometry as the SVG.
#pragma once

#include <string>

#include "graphs/graph_geometry.h"

// The PNG file's bytes; false when cairo cannot make them (the reason in `error`).
bool png_graph(const GraphGeometry& geometry, std::string& png, std::string& error);
