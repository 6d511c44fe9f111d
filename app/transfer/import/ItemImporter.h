#pragma once
// What the four importers share: each turns one export file of another password manager into
// plain local item records of the open vault. An importer never talks to the service, never
// seals a value and never reads the vault key; the import flow decides what is sealed and sent.

#include "core/items/ItemRecord.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tamsora {

struct ImportContext;

enum class ImportSource { bitwarden, lastPass, keePass, onePassword };

struct ImportParseResult {
    std::vector<ItemRecord> records;  // one for each accepted entry, in file order
    int skipped = 0;  // entries the importer could not use
    std::optional<QString> error;  // set when the whole file fails; records are then empty
};

class ItemImporter {
public:
    // Maps the bytes of a whole export file; safe to run on any thread.
    using BytesParser = ImportParseResult (*)(const QByteArray& bytes, const ImportContext& ctx);

    explicit ItemImporter(qint64 vaultId) : vaultId_(vaultId) {}
    virtual ~ItemImporter() = default;
    ItemImporter(const ItemImporter&) = delete;
    ItemImporter& operator=(const ItemImporter&) = delete;

    // Reads and maps the file at the full path; the heavy work runs off the event loop, on
    // copies of what it needs, so the importer may be destroyed while it runs.
    virtual QCoro::Task<ImportParseResult> parse(QString path);

    // The same work on the calling thread (the check tool and tests).
    ImportParseResult parseNow(const QString& path) const;

    qint64 vaultId() const { return vaultId_; }

    // Milliseconds since 1970 for the records' times; the system clock unless set.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

protected:
    virtual BytesParser bytesParser() const = 0;

private:
    qint64 vaultId_;
    std::function<qint64()> clock_;
};

// The importer of a source, stamping the vault id on every record it makes.
std::unique_ptr<ItemImporter> makeImporter(ImportSource source, qint64 vaultId);

// The source of a key of the check tool and the flow ("bitwarden", "lastpass", "keepass",
// "onepassword"; "1password" too); nothing for any other text.
std::optional<ImportSource> importSourceFromKey(const QString& key);

}  // namespace tamsora
