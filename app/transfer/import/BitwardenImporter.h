#pragma once

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

namespace tamsora {

// The mapping of a whole export file's bytes into records.
ImportParseResult parseBitwardenJson(const QByteArray& bytes, const ImportContext& ctx);

class BitwardenImporter : public ItemImporter {
public:
    using ItemImporter::ItemImporter;

protected:
    BytesParser bytesParser() const override { return &parseBitwardenJson; }
};

}  // namespace tamsora
