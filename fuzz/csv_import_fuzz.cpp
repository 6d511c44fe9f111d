// The CSV readers and the two CSV importers on arbitrary bytes. The strict reader either
// refuses with CsvError or gives rows; the line splitter and the lenient reader never fail;
// the importers give records or a whole-file error, never both. Anything else is a fault.

#include "ImportResultCheck.h"
#include "transfer/import/CsvReader.h"
#include "transfer/import/KeePassCsvImporter.h"
#include "transfer/import/LastPassCsvImporter.h"

#include <cstdint>
#include <cstdlib>

using namespace tamsora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceImportDiagnostics();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ImportContext ctx{1, [] { return qint64(0); }};

    checkImportResult(parseLastPassCsv(bytes, ctx), true);
    checkImportResult(parseKeePassCsv(bytes, ctx), true);

    const QString text = QString::fromUtf8(bytes);
    for (bool escapes : {false, true}) {
        try {
            const CsvRows rows = readCsvRows(text, CsvOptions{.backslashEscapes = escapes});
            qsizetype cells = 0;
            for (const auto& row : rows)
                for (const auto& cell : row)
                    cells += cell.size();
            if (cells > text.size())
                std::abort();  // a cell never holds more than the text
        } catch (const CsvError&) {
        }
    }
    for (const auto& row : parseCsvLinesLeniently(text))
        if (row.isEmpty())
            std::abort();  // the splitter always gives at least one cell
    return 0;
}
