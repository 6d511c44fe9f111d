// The Bitwarden importer on arbitrary bytes: records or a whole-file error, never both, and
// every record's sort orders run 0 to n-1. Anything else (a crash, an escaping exception) is
// a fault.

#include "transfer/import/BitwardenImporter.h"

#include <cstdint>
#include <cstdlib>

using namespace tamsora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (setImportDiagnosticSink([](const QString&) {}), true);
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ImportParseResult result = parseBitwardenJson(bytes, ImportContext{1, [] { return qint64(0); }});
    if (result.error && (!result.records.empty() || result.skipped != 0))
        std::abort();
    for (const ItemRecord& item : result.records) {
        if (item.name.isEmpty())
            std::abort();
        for (qsizetype i = 0; i < item.fields.size(); ++i)
            if (item.fields[i].sortOrder != i)
                std::abort();
    }
    return 0;
}
