#pragma once
// The figures as the designer reads them: a text sheet, JSON with fixed field names, the
// histogram of win multiples as CSV, and its plot through gnuplot.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "analysis/par.h"
#include "analysis/sim.h"

namespace analysis {

nlohmann::json ParJson(const ParReport& par);
std::string ParText(const ParReport& par);

nlohmann::json SimJson(const SimReport& sim);
std::string SimText(const SimReport& sim);

/// One row per bucket: lower,upper,count,fraction. Throws AnalysisError when the file cannot be
/// written.
void WriteHistogramCsv(const SimReport& sim, const std::filesystem::path& file);

/// Renders the distribution of win multiples to a PNG with gnuplot (pngcairo, else png). Throws
/// AnalysisError when gnuplot is not installed or fails.
void PlotHistogram(const SimReport& sim, const std::filesystem::path& png);

}  // namespace analysis
