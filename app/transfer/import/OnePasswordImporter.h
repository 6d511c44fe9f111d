#pragma once
// The importer of a 1Password .1pux archive: the JSON of its "export.data" entry, read with
// the inflated bytes capped, walked account by account, vault by vault, item by item.

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

namespace tamsora {

// The mapping of a whole export file's bytes into records.
ImportParseResult parseOnePasswordArchive(const QByteArray& bytes, const ImportContext& ctx);

// The mapping of the archive's export.data JSON alone.
ImportParseResult parseOnePasswordExportData(const QByteArray& json, const ImportContext& ctx);

class OnePasswordImporter : public ItemImporter {
public:
    using ItemImporter::ItemImporter;

protected:
    BytesParser bytesParser() const override { return &parseOnePasswordArchive; }
};

}  // namespace tamsora
