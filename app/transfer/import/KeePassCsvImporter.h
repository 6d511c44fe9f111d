#pragma once

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

namespace tamsora {

// The mapping of a whole export file's bytes into records.
ImportParseResult parseKeePassCsv(const QByteArray& bytes, const ImportContext& ctx);

class KeePassCsvImporter : public ItemImporter {
public:
    using ItemImporter::ItemImporter;

protected:
    BytesParser bytesParser() const override { return &parseKeePassCsv; }
};

}  // namespace tamsora
