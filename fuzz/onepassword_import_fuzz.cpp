// The 1Password importer on arbitrary bytes: the first byte chooses whether the rest is read
// as a whole archive or as the export.data JSON alone. Records or a whole-file error, never
// both; anything else (a crash, an escaping exception, unbounded memory) is a fault.

#include "ImportResultCheck.h"
#include "transfer/import/OnePasswordImporter.h"

#include <cstdint>
#include <cstdlib>

using namespace tamsora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceImportDiagnostics();
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const ImportContext ctx{1, [] { return qint64(0); }};
    const ImportParseResult result =
        data[0] & 1 ? parseOnePasswordArchive(bytes, ctx) : parseOnePasswordExportData(bytes, ctx);
    checkImportResult(result, false);
    return 0;
}
