/*
 * Reads CSV text strictly or leniently and turns the rows into item records. The strict path,
 * readCsvTable, is a state machine that feeds pieces of text to CsvTableBuilder, which stores
 * cells as views; the builder's finish() must run before the table is read. The lenient path
 * splits line by line into strings, and a CsvTable can be built over those rows too.
 * convertCsvRecords therefore needs only the table type: it takes row 0 as the header and offers
 * the other rows to the importer's callback.
 */
#include "transfer/import/CsvReader.h"

namespace tamsora {

using namespace Qt::StringLiterals;

// The views point into the strings of ownedRows_, so they are made only after the rows have moved
// into the member, and those strings must not change afterwards. Rows of 3 and 2 cells give the
// row ends 3 and 5, so row 1 covers cells 3 and 4.
CsvTable::CsvTable(CsvRows rows) : ownedRows_(std::move(rows))
{
    for (const QStringList& row : ownedRows_) {
        for (const QString& cell : row)
            cells_.emplace_back(cell);
        rowEnds_.push_back(cells_.size());
    }
}

CsvRows CsvTable::toRows() const
{
    CsvRows rows;
    rows.reserve(size());
    for (size_t i = 0; i < size(); ++i) {
        const std::span<const QStringView> cells = row(i);
        QStringList& out = rows.emplace_back();
        out.reserve(qsizetype(cells.size()));
        for (QStringView cell : cells)
            out.append(csvCellText(cell));
    }
    return rows;
}

// Fills a table while the strict reader walks the text. The pieces of the open cell stay one
// view into the text while each follows the last there (a run, or a run and the first quote
// of a doubled one); a cell of separate pieces is copied into the table's buffer, whose views
// are made once the buffer has stopped growing.
class CsvTableBuilder {
public:
    explicit CsvTableBuilder(CsvTable& table) : table_(table) {}

    // Adds a piece to the open cell, copying only when the pieces do not touch. For the quoted
    // content a""b the pieces are a, the first quote and b: the first two are neighbours and form
    // one view, while b lies behind the second quote, so a" is copied to the buffer and b appended
    // there.
    void append(QStringView piece)
    {
        if (piece.isEmpty())
            return;
        if (!buffered_) {
            if (size_ == 0) {
                begin_ = piece.data();
                size_ = piece.size();
                return;
            }
            if (begin_ + size_ == piece.data()) {
                size_ += piece.size();
                return;
            }
            bufferedAt_ = table_.decoded_.size();
            table_.decoded_.append(QStringView(begin_, size_));
            buffered_ = true;
        }
        table_.decoded_.append(piece);
    }

    void endCell()
    {
        if (buffered_) {
            // Appending to the buffer may move its memory, so only the offset and length are noted
            // here, and an empty view keeps the cell's place until finish().
            decodedCells_.push_back({table_.cells_.size(), bufferedAt_, table_.decoded_.size() - bufferedAt_});
            table_.cells_.emplace_back();
        } else {
            table_.cells_.emplace_back(begin_, size_);
        }
        begin_ = nullptr;
        size_ = 0;
        buffered_ = false;
    }

    void endRow() { table_.rowEnds_.push_back(table_.cells_.size()); }

    // Must run after the last append, as any later growth of the buffer could leave these views
    // dangling.
    void finish()
    {
        for (const DecodedCell& cell : decodedCells_)
            table_.cells_[cell.index] = QStringView(table_.decoded_.constData() + cell.at, cell.size);
    }

private:
    struct DecodedCell {
        size_t index;
        qsizetype at;
        qsizetype size;
    };
    CsvTable& table_;
    std::vector<DecodedCell> decodedCells_;
    // While `buffered_` is false, these two describe the open cell, and a size of 0 means that it
    // has no text yet. Once it is true, the cell's text is what the buffer holds from
    // `bufferedAt_` on.
    const QChar* begin_ = nullptr;
    qsizetype size_ = 0;
    bool buffered_ = false;
    qsizetype bufferedAt_ = 0;
};

CsvTable readCsvTable(QStringView text, CsvOptions options)
{
    enum class State { cellStart, unquoted, quoted, afterQuote };
    CsvTable table;
    CsvTableBuilder cell(table);
    State state = State::cellStart;
    bool rowOpen = false;  // a row has begun on this line
    qsizetype line = 1;
    qsizetype quoteLine = 1;
    const QChar* p = text.data();
    const QChar* const end = p + text.size();

    const auto endCell = [&] {
        cell.endCell();
        state = State::cellStart;
    };
    // Closes the last cell only if the row has begun. An empty line so becomes a row without
    // cells, while "a," becomes two cells, the second one empty.
    const auto endRow = [&] {
        if (rowOpen)
            endCell();
        cell.endRow();
        rowOpen = false;
        state = State::cellStart;
    };
    // A line break at p: steps over "\r\n" as one and counts the line.
    const auto stepLineBreak = [&] {
        if (*p == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        ++p;
        ++line;
    };
    // The characters that end a run of plain text. The quote is among them so that one in the
    // middle of an unquoted cell is seen by the state machine and refused.
    const auto isSpecial = [&](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n' || (options.backslashEscapes && c == u'\\');
    };

    while (p < end) {
        const QChar c = *p;
        switch (state) {
        case State::cellStart:
        case State::unquoted:
            if (c == u',') {
                rowOpen = true;
                endCell();
                ++p;
            } else if (c == u'\r' || c == u'\n') {
                endRow();
                stepLineBreak();
            } else if (c == u'"') {
                if (state == State::unquoted)
                    throw CsvError(u"CSV 格式错误：第 %1 行的引号位置不正确"_s.arg(line), false);
                rowOpen = true;
                state = State::quoted;
                // Kept because an unclosed quote is noticed only at the end of the text; the
                // message then names the line where the quote opened.
                quoteLine = line;
                ++p;
            } else if (options.backslashEscapes && c == u'\\') {
                rowOpen = true;
                state = State::unquoted;
                // A backslash as the very last character adds nothing to the cell, and the loop
                // ends after it.
                if (p + 1 < end)
                    cell.append(QStringView(p + 1, 1));
                p += 2;
            } else {
                rowOpen = true;
                state = State::unquoted;
                const QChar* run = p;
                while (p < end && !isSpecial(*p))
                    ++p;
                cell.append(QStringView(run, p));
            }
            break;
        case State::quoted:
            if (c == u'"') {
                if (p + 1 < end && p[1] == u'"') {
                    // The first quote of the pair is taken, not the second, because it directly
                    // follows the run before it. A cell with a doubled quote only at its end thus
                    // stays a single view.
                    cell.append(QStringView(p, 1));
                    p += 2;
                } else {
                    state = State::afterQuote;
                    ++p;
                }
            } else if (options.backslashEscapes && c == u'\\') {
                if (p + 1 >= end)
                    throw CsvError(u"CSV 格式错误：第 %1 行的引号没有闭合"_s.arg(quoteLine), true);
                if (p[1] == u'\n')
                    ++line;
                cell.append(QStringView(p + 1, 1));
                p += 2;
            } else {
                const QChar* run = p;
                while (p < end && *p != u'"' && !(options.backslashEscapes && *p == u'\\')) {
                    // Line breaks inside quotes stay in the cell and are only counted. For "\r\n"
                    // the count happens at the "\n", so the pair is one line; a lone "\r" counts
                    // by itself.
                    if (*p == u'\n' || (*p == u'\r' && (p + 1 >= end || p[1] != u'\n')))
                        ++line;
                    ++p;
                }
                cell.append(QStringView(run, p));
            }
            break;
        // After a closing quote only a comma, a line break or the end of the text is accepted;
        // even a space raises.
        case State::afterQuote:
            if (c == u',') {
                endCell();
                ++p;
            } else if (c == u'\r' || c == u'\n') {
                endRow();
                stepLineBreak();
            } else {
                throw CsvError(u"CSV 格式错误：第 %1 行的引号位置不正确"_s.arg(line), false);
            }
            break;
        }
    }
    if (state == State::quoted)
        throw CsvError(u"CSV 格式错误：第 %1 行的引号没有闭合"_s.arg(quoteLine), true);
    // Closes a last line that has no line break. After a final line break no row is open, so "a\n"
    // gives one row, not two.
    if (rowOpen)
        endRow();
    cell.finish();
    return table;
}

// The table's views are copied into strings before the temporary table is gone, so the result does
// not depend on `text`.
CsvRows readCsvRows(const QString& text, CsvOptions options) { return readCsvTable(text, options).toRows(); }

QStringList splitCsvLine(QStringView line)
{
    QStringList cells;
    QString cell;
    bool escape = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (escape) {
            cell.append(c);
            escape = false;
        } else if (c == u'\\') {
            escape = true;
        } else if (c == u'"') {
            // A doubled quote counts as one only inside quotes: "a""b",c gives a"b and c. Any
            // other quote flips the state, and one left open makes the rest of the line, commas
            // included, part of the same cell.
            if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
                cell.append(u'"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == u',' && !inQuotes) {
            cells.append(cell);
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    // The last cell has no comma behind it, so it is added here; an empty line gives one empty
    // cell. A backslash at the end of the line is dropped.
    cells.append(cell);
    return cells;
}

CsvRows parseCsvLinesLeniently(const QString& text)
{
    CsvRows rows;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        // Trimming also removes the "\r" left by a "\r\n" ending. Since the split ignores quotes,
        // a quoted cell with a line break in it ends up in two rows.
        piece = piece.trimmed();
        if (!piece.isEmpty())
            rows.push_back(splitCsvLine(piece));
    }
    return rows;
}

std::vector<qsizetype> CsvRecordView::positions(std::span<const QStringView> header, const QStringList& columns)
{
    std::vector<qsizetype> at;
    at.reserve(size_t(columns.size()));
    for (const QString& column : columns) {
        // Searches from the back so that the last of several equal names wins: in the header
        // name,url,name the column "name" gets 2. A missing name ends at -1, which CsvRecordView
        // reads as an empty cell.
        qsizetype last = qsizetype(header.size()) - 1;
        while (last >= 0 && header[size_t(last)] != column)
            --last;
        at.push_back(last);
    }
    return at;
}

}  // namespace tamsora

namespace tamsora {

void convertCsvRecords(const CsvTable& rows, const QString& label, const QStringList& columns,
                       const std::function<std::optional<ItemRecord>(const CsvRecordView&)>& convert,
                       ImportParseResult& result)
{
    if (rows.empty())
        return;
    const std::span<const QStringView> header = rows.row(0);
    const qsizetype headerSize = qsizetype(header.size());
    importDiagnostic(u"解析的头部字段数: "_s + QString::number(headerSize));
    QStringList known;
    for (QStringView cell : header)
        if (columns.contains(cell))
            known << cell.toString();
    importDiagnostic(
        label + u" 头部: "_s + known.join(u", "_s)
        + (known.size() < headerSize ? u" (另有 %1 列未使用)"_s.arg(headerSize - known.size()) : QString()));
    // Every CsvRecordView below keeps a reference to this vector, so it has to live through the
    // whole loop.
    const std::vector<qsizetype> positions = CsvRecordView::positions(header, columns);
    // The early return for an empty table keeps this unsigned subtraction from wrapping around.
    result.records.reserve(rows.size() - 1);
    qsizetype counted = 0;
    for (size_t j = 1; j < rows.size(); ++j) {
        const std::span<const QStringView> record = rows.row(j);
        // A row without cells is neither counted nor skipped, but it still uses up a number: j is
        // the row's index with the header as 0, and the messages below show j.
        if (record.empty())
            continue;
        ++counted;
        // With a header of 4 cells, a row of 3 is skipped and a row of 5 goes on. It has already
        // been counted as processed, so that total includes the skipped rows.
        if (qsizetype(record.size()) < headerSize) {
            importDiagnostic(
                u"跳过记录 %1: 字段数不匹配 (%2 < %3)"_s.arg(j).arg(qsizetype(record.size())).arg(headerSize));
            ++result.skipped;
            continue;
        }
        if (auto item = convert(CsvRecordView(positions, record))) {
            result.records.push_back(std::move(*item));
        } else {
            importDiagnostic(u"跳过记录 %1: 无效项目（内容已隐藏）"_s.arg(j));
            ++result.skipped;
        }
    }
    importDiagnostic(u"处理的记录数: "_s + QString::number(counted));
    importDiagnostic(u"最终解析的项目数: "_s + QString::number(result.records.size()));
}

}  // namespace tamsora
