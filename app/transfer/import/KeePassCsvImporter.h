#pragma once
// The importer of a "KeePass CSV (1.x)" export: every cell quoted, \" and \\ escapes decoded,
// line breaks inside cells kept; the item type is guessed from the entry's words.

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

namespace tamsora {

// The mapping of a whole export file's bytes into records.
ImportParseResult parseKeePassCsv(const QByteArray& bytes, const ImportContext& ctx);

// The item type of an entry from keywords in its title, then its notes, then its address.
QString guessItemType(const QString& name, const QString& address, const QString& notes);

class KeePassCsvImporter : public ItemImporter {
public:
    using ItemImporter::ItemImporter;

protected:
    BytesParser bytesParser() const override { return &parseKeePassCsv; }
};

}  // namespace tamsora
