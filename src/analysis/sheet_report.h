#pragma once
// The sheet passed around: `slots report` writes par's figures as a spreadsheet (one sheet per
// table, with charts), a self-contained HTML page (SVG charts) or a folder of CSV files (one per
// table). Every table is read from par's JSON, so the files show the very figures `par --json`
// gives; the Summary table names the JSON field of each figure.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace analysis {

struct ReportTable {
    std::string title;    ///< the sheet's name, the section's title, the CSV file's stem
    std::string pointer;  ///< the JSON array the rows come from ("" for Summary)
    std::vector<std::string> columns;
    std::vector<std::vector<nlohmann::json>> rows;  ///< numbers, texts or null (left empty)
};

/// Summary, Pay table, Lines, Draw chances, Distribution, Features, Player's view.
std::vector<ReportTable> ReportTables(const nlohmann::json& sheet);

enum class ReportFormat { Spreadsheet, Html, CsvFolder };

/// FILE.xlsx, FILE.html, or DIR/ (or an existing folder). Throws AnalysisError otherwise.
ReportFormat ReportFormatOf(const std::filesystem::path& out);

/// Writes the report. Never replaces a file and never writes through a symlink; a failure
/// leaves nothing behind. Throws AnalysisError with one line.
void WriteReport(const nlohmann::json& sheet, const std::filesystem::path& out);

/// The writers (the spreadsheet's is only in builds with libxlsxwriter).
void WriteSpreadsheet(const std::vector<ReportTable>& tables, const std::string& title,
                      const std::filesystem::path& out);
std::string HtmlReport(const std::vector<ReportTable>& tables, const std::string& title);
std::string CsvOf(const ReportTable& table);

}  // namespace analysis
