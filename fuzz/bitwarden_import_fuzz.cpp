// The Bitwarden importer on arbitrary bytes: records or a whole-file error, never both, and
// every record's sort orders run 0 to n-1. Anything else (a crash, an escaping exception) is
// a fault.

#include "ImportResultCheck.h"
#include "transfer/import/BitwardenImporter.h"

#include <cstdint>
#include <cstdlib>

using namespace tamsora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceImportDiagnostics();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkImportResult(parseBitwardenJson(bytes, ImportContext{1, [] { return qint64(0); }}), true);
    return 0;
}
