#include "transfer/import/CsvReader.h"

namespace tamsora {

using namespace Qt::StringLiterals;

CsvRows readCsvRows(const QString& text, CsvOptions options)
{
    enum class State { cellStart, unquoted, quoted, afterQuote };
    CsvRows rows;
    QStringList row;
    QString cell;
    State state = State::cellStart;
    bool rowOpen = false;  // a row has begun on this line
    qsizetype line = 1;
    qsizetype quoteLine = 1;
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();

    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        state = State::cellStart;
    };
    const auto endRow = [&] {
        if (rowOpen)
            endCell();
        const qsizetype cells = row.size();
        rows.push_back(std::move(row));
        // Rows of a file have the same width: room for as many cells as the last one.
        row = QStringList();
        row.reserve(cells);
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
                quoteLine = line;
                ++p;
            } else if (options.backslashEscapes && c == u'\\') {
                rowOpen = true;
                state = State::unquoted;
                if (p + 1 < end)
                    cell.append(p[1]);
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
                    cell.append(u'"');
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
                cell.append(p[1]);
                p += 2;
            } else {
                const QChar* run = p;
                while (p < end && *p != u'"' && !(options.backslashEscapes && *p == u'\\')) {
                    if (*p == u'\n' || (*p == u'\r' && (p + 1 >= end || p[1] != u'\n')))
                        ++line;
                    ++p;
                }
                cell.append(QStringView(run, p));
            }
            break;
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
    if (rowOpen)
        endRow();
    return rows;
}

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
    cells.append(cell);
    return cells;
}

CsvRows parseCsvLinesLeniently(const QString& text)
{
    CsvRows rows;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        piece = piece.trimmed();
        if (!piece.isEmpty())
            rows.push_back(splitCsvLine(piece));
    }
    return rows;
}

std::vector<qsizetype> CsvRecordView::positions(const QStringList& header, const QStringList& columns)
{
    std::vector<qsizetype> at;
    at.reserve(size_t(columns.size()));
    for (const QString& column : columns)
        at.push_back(header.lastIndexOf(column));
    return at;
}

}  // namespace tamsora

namespace tamsora {

void convertCsvRecords(const CsvRows& rows, const QString& label, const QStringList& columns,
                       const std::function<std::optional<ItemRecord>(const CsvRecordView&)>& convert,
                       ImportParseResult& result)
{
    if (rows.empty())
        return;
    const QStringList& header = rows.front();
    importDiagnostic(u"解析的头部字段数: "_s + QString::number(header.size()));
    QStringList known;
    for (const QString& cell : header)
        if (columns.contains(cell))
            known << cell;
    importDiagnostic(
        label + u" 头部: "_s + known.join(u", "_s)
        + (known.size() < header.size() ? u" (另有 %1 列未使用)"_s.arg(header.size() - known.size()) : QString()));
    const std::vector<qsizetype> positions = CsvRecordView::positions(header, columns);
    result.records.reserve(rows.size() - 1);
    qsizetype counted = 0;
    for (size_t j = 1; j < rows.size(); ++j) {
        const QStringList& record = rows[j];
        if (record.isEmpty())
            continue;
        ++counted;
        if (record.size() < header.size()) {
            importDiagnostic(u"跳过记录 %1: 字段数不匹配 (%2 < %3)"_s.arg(j).arg(record.size()).arg(header.size()));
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
