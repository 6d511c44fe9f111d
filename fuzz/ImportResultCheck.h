#pragma once
// What every importer result must satisfy, whatever the bytes: records or a whole-file
// error, never both; every record named. Importers whose sort orders run without gaps are
// also held to 0 ... n-1 (1Password's SSH key blocks may leave gaps).

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

#include <cstdlib>

namespace tamsora {

inline void silenceImportDiagnostics()
{
    static const bool quiet = (setImportDiagnosticSink([](const QString&) {}), true);
    (void)quiet;
}

inline void checkImportResult(const ImportParseResult& result, bool sortOrdersRun)
{
    if (result.error && (!result.records.empty() || result.skipped != 0))
        std::abort();
    for (const ItemRecord& item : result.records) {
        if (item.name.isEmpty())
            std::abort();
        if (sortOrdersRun)
            for (qsizetype i = 0; i < item.fields.size(); ++i)
                if (item.fields[i].sortOrder != i)
                    std::abort();
    }
}

}  // namespace tamsora
