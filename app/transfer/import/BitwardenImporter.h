#pragma once
// The importer of an unencrypted Bitwarden JSON export: folders become tags, items of types
// 1 to 5 become logins, notes, cards, identities and SSH keys with their custom fields.
// An encrypted export is refused, never imported as cipher text.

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
