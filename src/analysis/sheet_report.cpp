/*
 * Flattens par's JSON sheet into titled tables and hands them to the writer that the output path
 * selects. WriteReport builds the tables and settles the format first, so an unsuitable path
 * throws before anything on disk changes; ReportTables and CsvOf work purely in memory. Each
 * output is made in a private folder and then moved to its final name. A CSV folder repeats that
 * for each table, and what has been placed is taken back when a later step throws.
 */
#include "analysis/sheet_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "analysis/machine_model.h"
#include "analysis/safe_output.h"

namespace analysis {

using nlohmann::json;

namespace {

// The figures of the Summary, in the order a designer reads them: (label, JSON pointer).
constexpr std::pair<const char*, const char*> kSummary[] = {
    {"Return to player", "/rtp"},
    {"Return: line pays", "/line_rtp"},
    {"Return: pick game", "/pick_rtp"},
    {"Return: free spins", "/free_spins_rtp"},
    {"Return of the first window (drop machine)", "/first_window_line_rtp"},
    {"Hit frequency", "/hit_frequency"},
    {"Standard deviation of a paid spin", "/sd"},
    {"Variance of a paid spin", "/variance"},
    {"Volatility index (90%)", "/volatility_index_90"},
    {"Volatility index (95%)", "/volatility_index_95"},
    {"Skewness of a paid spin", "/skewness"},
    {"Largest win of a paid spin's own play (total bets)", "/largest_win/total_bets"},
    {"Chance of the largest win", "/largest_win/chance"},
    {"Free-spin award per spin", "/free_spin_award_probability"},
    {"Free spins per paid spin", "/free_spins_per_paid_spin"},
    {"Pick game per spin", "/pick_game_probability"},
    {"Lines", "/line_count"},
    {"Line bet", "/line_bet"},
    {"Total bet", "/total_bet"},
};

struct TableSpec {
    const char* title;
    const char* pointer;
};
// The order here is the order of the worksheets and CSV files. The titles also act as keys:
// WriteSpreadsheet picks its charts by two of them, and WriteReport derives the CSV file names
// from them.
constexpr TableSpec kTables[] = {
    {"Pay table", "/pay_table"},       {"Lines", "/lines"},       {"Draw chances", "/draw_chances"},
    {"Distribution", "/distribution"}, {"Features", "/features"}, {"Player's view", "/player_view"},
};

// A trailing slash is enough, so a folder that does not exist yet can be named. Without one, lstat
// looks at the path itself: a symlink to a folder does not count as a folder and is judged by its
// extension.
bool IsFolderTarget(const std::filesystem::path& out) {
    const std::string s = out.string();
    if (!s.empty() && s.back() == '/') return true;
    struct stat st;
    return ::lstat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<ReportTable> ReportTables(const json& sheet) {
    std::vector<ReportTable> tables;
    ReportTable summary{"Summary", "", {"figure", "value", "field"}, {}};
    summary.rows.push_back({"Machine", sheet.value("machine", ""), "/machine"});
    summary.rows.push_back({"Kind", sheet.value("machine_kind", ""), "/machine_kind"});
    for (const auto& [label, pointer] : kSummary) {
        const json::json_pointer at(pointer);
        // A figure that is absent or not a number gets no row, so the Summary's length varies with
        // the sheet.
        if (!sheet.contains(at) || !sheet.at(at).is_number()) continue;
        summary.rows.push_back({label, sheet.at(at), pointer});
    }
    tables.push_back(std::move(summary));
    for (const TableSpec& spec : kTables) {
        const json::json_pointer at(spec.pointer);
        if (!sheet.contains(at) || !sheet.at(at).is_array() || sheet.at(at).empty()) continue;
        ReportTable t{spec.title, spec.pointer, {}, {}};
        // The first row fixes the columns, in the alphabetical order in which nlohmann::json keeps
        // keys: a row with "kind" and "chance" gives chance, kind. A key that first appears in a
        // later row gets no column.
        for (const auto& [key, value] : sheet.at(at).front().items())
            t.columns.push_back(key);
        for (const json& row : sheet.at(at)) {
            std::vector<json> cells;
            // A key missing from this row becomes null, which keeps the row as wide as the header.
            for (const std::string& c : t.columns)
                cells.push_back(row.contains(c) ? row.at(c) : json(nullptr));
            t.rows.push_back(std::move(cells));
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

ReportFormat ReportFormatOf(const std::filesystem::path& out) {
    // Tested before the extension, so an existing folder named out.xlsx receives CSV files.
    // Extensions match in lower case: out.XLSX throws.
    if (IsFolderTarget(out)) return ReportFormat::CsvFolder;
    const std::string ext = out.extension().string();
    if (ext == ".xlsx") return ReportFormat::Spreadsheet;
    if (ext == ".html" || ext == ".htm") return ReportFormat::Html;
    throw AnalysisError("-o " + out.string() +
                        ": write FILE.xlsx (a spreadsheet), FILE.html (a page) or DIR/ (a folder "
                        "of CSV files)");
}

std::string CsvOf(const ReportTable& t) {
    const auto field = [](const json& v) -> std::string {
        if (v.is_null()) return "";
        if (v.is_string()) {
            // The quoted copy doubles inner quotes, so a"b becomes "a""b". It is used when the
            // text holds a comma, a quote or a line feed; other text goes out bare.
            std::string s = v.get<std::string>(), quoted = "\"";
            for (char c : s) {
                if (c == '"') quoted += '"';
                quoted += c;
            }
            return s.find_first_of(",\"\n") == std::string::npos ? s : quoted + "\"";
        }
        if (v.is_number_float()) {
            // Seventeen significant digits let a reader recover the same double: 0.1 is written
            // 0.10000000000000001. The longest such text, with sign and exponent, has 24
            // characters and fits the buffer.
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v.get<double>());
            return text;
        }
        return v.dump();
    };
    std::ostringstream o;
    for (size_t c = 0; c < t.columns.size(); ++c)
        o << (c ? "," : "") << t.columns[c];
    o << "\n";
    for (const auto& row : t.rows) {
        for (size_t c = 0; c < row.size(); ++c)
            o << (c ? "," : "") << field(row[c]);
        o << "\n";
    }
    return o.str();
}

void WriteReport(const json& sheet, const std::filesystem::path& out) {
    const std::vector<ReportTable> tables = ReportTables(sheet);
    const std::string title = "PAR sheet of " + sheet.value("machine", std::string("a machine"));
    const ReportFormat format = ReportFormatOf(out);
    if (format != ReportFormat::CsvFolder) {
        RefuseExisting(out);
        // Must outlive MoveIntoPlace, since the finished file lies under its path until then.
        PrivateFolder work(out);
        const std::filesystem::path made = work.Path() / out.filename();
        if (format == ReportFormat::Spreadsheet) {
            WriteSpreadsheet(tables, title, made);
        } else {
            WriteNewFile(made, HtmlReport(tables, title));
        }
        MoveIntoPlace(made, out);
        return;
    }
    // A folder of CSV files: a new folder, or an existing one (not a symlink) that holds none of
    // the files' names.
    std::filesystem::path folder = out;
    // "report/" has an empty file name, so its parent, "report", is taken. With the slash left on,
    // the lstat below would follow a symlink instead of seeing it.
    if (folder.filename().empty()) folder = folder.parent_path();
    std::vector<std::filesystem::path> files;
    for (const ReportTable& t : tables) {
        // "Player's view" becomes players_view.csv: a space turns into an underscore, and an
        // apostrophe into a zero character that the erase below drops.
        std::string stem;
        for (char c : t.title)
            stem += c == ' ' ? '_' : c == '\'' ? '\0' : static_cast<char>(std::tolower(c));
        stem.erase(std::remove(stem.begin(), stem.end(), '\0'), stem.end());
        files.push_back(folder / (stem + ".csv"));
    }
    struct stat st;
    const bool existed = ::lstat(folder.c_str(), &st) == 0;
    if (existed && !S_ISDIR(st.st_mode))
        throw AnalysisError(folder.string() +
                            " is not a folder (a symlink is never written through)");
    // All names are checked before the first file is made, so a clash on the last table stops the
    // run with the folder as it was.
    for (const auto& f : files)
        RefuseExisting(f);
    // mkdir makes one level, so a missing parent ends here. It also fails if the name was taken
    // since the lstat, so past this point !existed means that this call made the folder.
    if (!existed && ::mkdir(folder.c_str(), 0755) != 0)
        throw AnalysisError("cannot make the folder " + folder.string() + ": " +
                            std::strerror(errno));
    std::vector<std::filesystem::path> placed;
    try {
        // ReportTables puts Summary in every report, so files has a front. Being local to the try
        // block, work is destroyed before the handler tries to remove the folder.
        PrivateFolder work(files.front());
        for (size_t i = 0; i < tables.size(); ++i) {
            const std::filesystem::path made = work.Path() / files[i].filename();
            WriteNewFile(made, CsvOf(tables[i]));
            MoveIntoPlace(made, files[i]);
            // Recorded after the move, so the handler removes only files that this run put there.
            placed.push_back(files[i]);
        }
    } catch (...) {
        // Nothing half written stays: the files placed so far, and the folder if it was new.
        std::error_code ec;
        // The error_code overload keeps a failed removal from replacing the exception under way.
        for (const auto& f : placed)
            std::filesystem::remove(f, ec);
        // remove takes a folder only when it is empty, so one that meanwhile holds something else
        // stays.
        if (!existed) std::filesystem::remove(folder, ec);
        throw;
    }
}

}  // namespace analysis
