// The sheet as one self-contained HTML page: its tables, and SVG charts drawn here (no script,
// no file beside it), so the page can be mailed around and opened anywhere.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "analysis/sheet_report.h"

namespace analysis {

using nlohmann::json;

namespace {

// Replaces the five characters that matter to HTML, quotes included, so the result fits both
// element text and quoted attributes. Each input character is looked at once, so the & of an
// inserted entity is not escaped again; calling this twice on a string would do that.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Strings are taken out with get, because dump would leave JSON quotes around them. Floats are cut
// to 10 significant digits, so 0.1 + 0.2 shows as 0.3. Integers, booleans and nested values go
// through dump, and null leaves the cell empty.
std::string Cell(const json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return Escape(v.get<std::string>());
    if (v.is_number_float()) {
        char text[40];
        std::snprintf(text, sizeof text, "%.10g", v.get<double>());
        return text;
    }
    return Escape(v.dump());
}

// Gives the first column with exactly this name, or -1, which callers must check before indexing a
// row.
int Column(const ReportTable& t, const std::string& name) {
    for (size_t c = 0; c < t.columns.size(); ++c)
        if (t.columns[c] == name) return static_cast<int>(c);
    return -1;
}

// Null and text count as 0, so a missing chance draws a bar of no height.
double Number(const json& v) {
    return v.is_number() ? v.get<double>() : 0;
}

// Bars of the bands' chances on a log scale (the top bands are thousands of times rarer than
// the first), each labelled with its band.
std::string BandChart(const ReportTable& t) {
    const int label = Column(t, "band"), chance = Column(t, "chance");
    // Without its columns or rows the chart is left out and the table still appears. The check
    // also keeps the bar width from being divided by zero.
    if (label < 0 || chance < 0 || t.rows.empty()) return "";
    const double w = 640, h = 260, left = 50, bottom = 40;
    const double bar = (w - left) / double(t.rows.size());
    const double lo = -7;  // 1e-7 at the bottom of the scale
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" role=\"img\" aria-label=\"chance of each band of wins\">\n";
    for (int e = 0; e >= lo; --e) {
        // The grid spans 220 units, from 1e0 at y 0 down to 1e-7 at y 220; 1e-3 lies at 220 * 3 /
        // 7, about 94.
        const double y = (h - bottom) * (double(-e) / -lo);
        o << "<line x1=\"" << left << "\" x2=\"" << w << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#ddd\"/><text x=\"2\" y=\"" << y + 4 << "\" font-size=\"11\">1e" << e
          << "</text>\n";
    }
    for (size_t i = 0; i < t.rows.size(); ++i) {
        // Rows are indexed by column position, so every row must be as long as the column list.
        const double p = Number(t.rows[i][chance]);
        // A chance of 0.001 gives (-3 + 7) / 7 = 0.571, a bar about 126 high whose top meets the
        // 1e-3 grid line. Chances below 1e-7 are clamped to no height, and 0 never reaches the
        // logarithm.
        const double frac = p > 0 ? std::clamp((std::log10(p) - lo) / -lo, 0.0, 1.0) : 0;
        const double bh = (h - bottom) * frac, x = left + bar * double(i);
        // SVG's y axis points down, so a bar starts at its top edge and its height reaches the
        // baseline. The 4 units on each side part it from its neighbours.
        o << "<rect x=\"" << x + 4 << "\" y=\"" << h - bottom - bh << "\" width=\"" << bar - 8
          << "\" height=\"" << bh << "\" fill=\"#c8102e\"><title>" << Cell(t.rows[i][label]) << ": "
          << Cell(t.rows[i][chance]) << "</title></rect>\n";
        o << "<text x=\"" << x + bar / 2 << "\" y=\"" << h - bottom + 16
          << "\" font-size=\"12\" text-anchor=\"middle\">" << Cell(t.rows[i][label]) << "</text>\n";
    }
    o << "<text x=\"" << left << "\" y=\"" << h - 4
      << "\" font-size=\"12\">win of a paid spin, in total bets (chance, log scale)</text>\n";
    o << "</svg>\n";
    return o.str();
}

// The 5th to 95th percentile of the return against the session's length (log scale).
std::string ViewChart(const ReportTable& t) {
    const int spins = Column(t, "spins"), low = Column(t, "return_p5"),
              high = Column(t, "return_p95");
    if (spins < 0 || low < 0 || high < 0 || t.rows.empty()) return "";
    // The range starts at 0.8 to 1.2 and can only widen, so the stake line at 1 is always in view
    // and top - floor is never 0.
    double top = 1.2, floor = 0.8;
    for (const auto& r : t.rows) {
        top = std::max(top, Number(r[high]));
        floor = std::min(floor, Number(r[low]));
    }
    const double w = 640, h = 260, left = 50, bottom = 40;
    // Places rows evenly by index, whatever their spin counts: four rows land at 50, 240, 430 and
    // 620. The 20 units kept free on the right leave room for half a label, and max stops a single
    // row from dividing by 0.
    const auto x = [&](size_t i) {
        return left + (w - left - 20) * double(i) / double(std::max<size_t>(1, t.rows.size() - 1));
    };
    // Maps top to 0 and floor to 220; with the starting range the stake lies at 110.
    const auto y = [&](double v) { return (h - bottom) * (top - v) / (top - floor); };
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" role=\"img\" aria-label=\"range of return by session length\">\n";
    o << "<line x1=\"" << left << "\" x2=\"" << w << "\" y1=\"" << y(1) << "\" y2=\"" << y(1)
      << "\" stroke=\"#888\" stroke-dasharray=\"4 3\"/><text x=\"2\" y=\"" << y(1) + 4
      << "\" font-size=\"11\">stake</text>\n";
    for (size_t i = 0; i < t.rows.size(); ++i) {
        o << "<line x1=\"" << x(i) << "\" x2=\"" << x(i) << "\" y1=\"" << y(Number(t.rows[i][high]))
          << "\" y2=\"" << y(Number(t.rows[i][low]))
          << "\" stroke=\"#1f4e9c\" stroke-width=\"10\"/>\n";
        o << "<text x=\"" << x(i) << "\" y=\"" << h - bottom + 16
          << "\" font-size=\"12\" text-anchor=\"middle\">" << Cell(t.rows[i][spins])
          << " spins</text>\n";
    }
    o << "<text x=\"" << left << "\" y=\"" << h - 4
      << "\" font-size=\"12\">return after a session, 5th to 95th percentile</text>\n";
    o << "</svg>\n";
    return o.str();
}

}  // namespace

// Writes each table in the order given, with its chart, if it has one, between heading and table.
std::string HtmlReport(const std::vector<ReportTable>& tables, const std::string& title) {
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << Escape(title)
      << "</title>\n<style>body{font-family:sans-serif;margin:2em}"
      << "table{border-collapse:collapse;margin-bottom:2em}td,th{border:1px solid #ccc;"
      << "padding:2px 8px;text-align:right}th{background:#eee}td:first-child{text-align:left}"
      << "</style></head><body>\n<h1>" << Escape(title) << "</h1>\n";
    for (const ReportTable& t : tables) {
        o << "<h2>" << Escape(t.title) << "</h2>\n";
        // Charts are chosen by exact title, so renaming a table where it is built drops its chart
        // without an error.
        if (t.title == "Distribution") o << BandChart(t);
        if (t.title == "Player's view") o << ViewChart(t);
        o << "<table><tr>";
        for (const std::string& c : t.columns)
            o << "<th>" << Escape(c) << "</th>";
        o << "</tr>\n";
        for (const auto& row : t.rows) {
            o << "<tr>";
            for (const json& v : row)
                o << "<td>" << Cell(v) << "</td>";
            o << "</tr>\n";
        }
        o << "</table>\n";
    }
    o << "</body></html>\n";
    return o.str();
}

}  // namespace analysis
