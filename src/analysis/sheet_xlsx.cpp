// The sheet as a spreadsheet, through libxlsxwriter: a worksheet per table, figures as numbers
// (never as text), and real charts of the distribution and of the player's view.
#include <xlsxwriter.h>

#include "analysis/machine_model.h"
#include "analysis/sheet_report.h"

namespace analysis {

using nlohmann::json;

namespace {

// Gives the column's index, or -1 if the table lacks it; AddChart then leaves out that series, or
// the whole chart if it is the category column. Columns follow the JSON keys, so they are found by
// name, not by a fixed position.
int Column(const ReportTable& t, const std::string& name) {
    for (size_t c = 0; c < t.columns.size(); ++c)
        if (t.columns[c] == name) return static_cast<int>(c);
    return -1;
}

// A column chart of one column against another, on the table's own sheet beside its rows.
void AddChart(lxw_workbook* book, lxw_worksheet* sheet, const ReportTable& t, uint8_t type,
              const std::vector<std::string>& values, const std::string& categories,
              const char* title, bool logScale) {
    const int cat = Column(t, categories);
    // Leaves before workbook_add_chart, because a chart made there already belongs to the book,
    // inserted or not.
    if (cat < 0 || t.rows.empty()) return;
    lxw_chart* chart = workbook_add_chart(book, type);
    // Row 0 is the header and a range includes both its ends, so the data runs from row 1 to the
    // row count: five rows are rows 1 to 5.
    const lxw_row_t last = static_cast<lxw_row_t>(t.rows.size());
    for (const std::string& v : values) {
        const int col = Column(t, v);
        if (col < 0) continue;
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        // The range refers to the worksheet by name, so t.title must be the very name
        // WriteSpreadsheet gave the sheet.
        chart_series_set_categories(series, t.title.c_str(), 1, static_cast<lxw_col_t>(cat), last,
                                    static_cast<lxw_col_t>(cat));
        chart_series_set_values(series, t.title.c_str(), 1, static_cast<lxw_col_t>(col), last,
                                static_cast<lxw_col_t>(col));
        chart_series_set_name(series, v.c_str());
    }
    chart_title_set_name(chart, title);
    // On a linear axis a chance of 0.0001 would vanish beside one of 0.5; powers of ten keep both
    // readable.
    if (logScale) chart_axis_set_log_base(chart->y_axis, 10);
    // Columns count from 0, so the + 1 leaves one empty column: a table of three fills 0 to 2 and
    // its chart starts at 4.
    worksheet_insert_chart(sheet, 1, static_cast<lxw_col_t>(t.columns.size() + 1), chart);
}

}  // namespace

void WriteSpreadsheet(const std::vector<ReportTable>& tables, const std::string& title,
                      const std::filesystem::path& out) {
    // Kept in a variable because options.tmpdir points into it; the text of a temporary would be
    // gone before workbook_new_opt reads it.
    const std::string folder = out.parent_path().string();
    lxw_workbook_options options{};
    // Its working files go in the same private folder as the book itself.
    options.tmpdir = const_cast<char*>(folder.c_str());
    lxw_workbook* book = workbook_new_opt(out.c_str(), &options);
    if (!book) throw AnalysisError("cannot write " + out.string());
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.c_str());
    workbook_set_properties(book, &properties);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (const ReportTable& t : tables) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, t.title.c_str());
        for (size_t c = 0; c < t.columns.size(); ++c) {
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), t.columns[c].c_str(), bold);
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 c == 0 && t.title == "Summary" ? 48 : 16, nullptr);
        }
        for (size_t r = 0; r < t.rows.size(); ++r)
            for (size_t c = 0; c < t.rows[r].size(); ++c) {
                const json& v = t.rows[r][c];
                // Shifted by one past the header row, which AddChart's ranges count on.
                const auto row = static_cast<lxw_row_t>(r + 1);
                const auto col = static_cast<lxw_col_t>(c);
                // Integers are stored as doubles too, exact up to 2^53. A null matches none of
                // these branches, so its cell stays blank instead of showing 0.
                if (v.is_number()) {
                    worksheet_write_number(sheet, row, col, v.get<double>(), nullptr);
                } else if (v.is_string()) {
                    worksheet_write_string(sheet, row, col, v.get<std::string>().c_str(), nullptr);
                } else if (v.is_boolean()) {
                    worksheet_write_boolean(sheet, row, col, v.get<bool>(), nullptr);
                }
            }
        // The names passed here are JSON keys of the table's rows; if one is renamed in the sheet,
        // its series or chart drops out without an error.
        if (t.title == "Distribution")
            AddChart(book, sheet, t, LXW_CHART_COLUMN, {"chance"}, "band",
                     "Chance of each band of wins (total bets)", true);
        if (t.title == "Player's view")
            AddChart(book, sheet, t, LXW_CHART_LINE, {"return_p5", "return_p95"}, "spins",
                     "Return after a session, 5th to 95th percentile", false);
    }
    // The library assembles the file here and frees the book whether or not that succeeds, so
    // book, its sheets and its formats must not be used afterwards.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw AnalysisError("cannot write " + out.string() + ": " + lxw_strerror(error));
}

}  // namespace analysis
