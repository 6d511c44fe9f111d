#pragma once
// The CSV readers of the CSV importers: a strict reader of RFC 4180 text (quoted cells may
// hold commas, doubled quotes and line breaks; rows end at "\n", "\r\n" or "\r"), which can
// also decode backslash escapes, and the lenient line-by-line reader that takes over when
// the strict one refuses a file.

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tamsora {

using CsvRows = std::vector<QStringList>;

// Rows of cells read from a text without a string of their own per cell: a cell is a view
// into the text, or into one buffer of the table when it had to be decoded (doubled quotes,
// escapes). The text read must outlive the table; moving the table keeps its views valid.
class CsvTable {
public:
    CsvTable() = default;
    CsvTable(CsvTable&&) = default;
    CsvTable& operator=(CsvTable&&) = default;
    CsvTable(const CsvTable&) = delete;
    CsvTable& operator=(const CsvTable&) = delete;

    // A table over rows of strings, which it keeps.
    explicit CsvTable(CsvRows rows);

    size_t size() const { return rowEnds_.size(); }
    bool empty() const { return rowEnds_.empty(); }
    std::span<const QStringView> row(size_t i) const
    {
        const size_t begin = i == 0 ? 0 : rowEnds_[i - 1];
        return std::span<const QStringView>(cells_).subspan(begin, rowEnds_[i] - begin);
    }
    // Every row as strings (an empty cell as a null string).
    CsvRows toRows() const;

private:
    friend class CsvTableBuilder;
    CsvRows ownedRows_;
    QString decoded_;
    std::vector<QStringView> cells_;
    std::vector<size_t> rowEnds_;  // one past the last cell of each row
};

// A cell's text as a string of its own; an empty cell gives a null string.
inline QString csvCellText(QStringView cell) { return cell.isEmpty() ? QString() : cell.toString(); }

struct CsvOptions {
    // A backslash makes the next character plain text of the cell, inside quotes or not
    // (so \" is a quote and \\ a backslash).
    bool backslashEscapes = false;
};

// Raised by the strict reader; the text names the line, never its content.
class CsvError : public ImportError {
public:
    CsvError(const QString& text, bool unbalancedQuote) : ImportError(text), unbalanced_(unbalancedQuote) {}
    // The text ended inside a quoted cell.
    bool unbalancedQuote() const { return unbalanced_; }

private:
    bool unbalanced_;
};

// The rows of the text; an empty line is a row without cells.
CsvTable readCsvTable(QStringView text, CsvOptions options = {});
// The same rows as strings.
CsvRows readCsvRows(const QString& text, CsvOptions options = {});

// One line split into cells: a backslash escapes the next character, a quote anywhere flips
// quoting (a doubled quote inside quotes is one quote), commas outside quotes end cells.
// Never raises; cells are not trimmed.
QStringList splitCsvLine(QStringView line);

// Every non-blank line (split at "\n", trimmed) through splitCsvLine.
CsvRows parseCsvLinesLeniently(const QString& text);

// The cells of one record for the columns an importer reads, looked up once per file: each
// column name is found in the header (a repeated name takes its later position), and the
// k-th column reads the record's cell at that position, "" when the name is missing.
class CsvRecordView {
public:
    static std::vector<qsizetype> positions(std::span<const QStringView> header, const QStringList& columns);

    CsvRecordView(const std::vector<qsizetype>& positions, std::span<const QStringView> record)
        : positions_(positions), record_(record)
    {}
    template <class Column>
    QStringView operator[](Column column) const
    {
        const qsizetype at = positions_[size_t(column)];
        return at >= 0 && size_t(at) < record_.size() ? record_[size_t(at)] : QStringView();
    }

private:
    const std::vector<qsizetype>& positions_;
    std::span<const QStringView> record_;
};

}  // namespace tamsora

namespace tamsora {

// The records of CSV rows whose first row is the header: rows without cells are passed over,
// rows with fewer cells than the header are skipped (extra cells are ignored), and every
// other row goes through `convert`, which may refuse it. Counts and skips are written as
// diagnostic lines under the source's `label`; of the header only the `columns` the importer
// knows are named, since the first row of a file without a header is a record.
void convertCsvRecords(const CsvTable& rows, const QString& label, const QStringList& columns,
                       const std::function<std::optional<ItemRecord>(const CsvRecordView&)>& convert,
                       ImportParseResult& result);

}  // namespace tamsora
