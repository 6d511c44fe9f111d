#pragma once
// What the four importers share: each turns one export file of another password manager into
// plain local item records of the open vault. An importer never talks to the service, never
// seals a value and never reads the vault key; the import flow decides what is sealed and sent.

#include "core/items/ItemRecord.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tamsora {

enum class ImportSource { bitwarden, lastPass, keePass, onePassword };

struct ImportParseResult {
    std::vector<ItemRecord> records;  // one for each accepted entry, in file order
    int skipped = 0;                  // entries the importer could not use
    std::optional<QString> error;     // set when the whole file fails; records are then empty
};

class ItemImporter {
public:
    explicit ItemImporter(qint64 vaultId) : vaultId_(vaultId) {}
    virtual ~ItemImporter() = default;
    ItemImporter(const ItemImporter&) = delete;
    ItemImporter& operator=(const ItemImporter&) = delete;

    // Reads and maps the file at the full path; the heavy work runs off the event loop.
    virtual QCoro::Task<ImportParseResult> parse(QString path) = 0;

    qint64 vaultId() const { return vaultId_; }

private:
    qint64 vaultId_;
};

// The importer of a source, stamping the vault id on every record it makes.
std::unique_ptr<ItemImporter> makeImporter(ImportSource source, qint64 vaultId);

}  // namespace tamsora
