#pragma once
// The item loop of an import: each parsed record is sealed and created in the open vault, or
// updates the vault's item of the same name, one record after the other.
//
// What holds over a run:
// - only values of SensitiveFieldTypes are sealed (under the open vault's key) before they
//   are sent; every other value goes as the importer made it;
// - the same-name map holds the items that were in the vault before the run, the first of
//   each name (archived ones included), and each of them is updated at most once: a second
//   record of a name, or a record named like one created in this run, is created anew;
// - after a create, the favourite call follows for a record marked as favourite and the
//   archive call for an archived one; a failure of that call is logged, the item still counts;
// - the item list's per-change work (tag recount, cache writes, changed()) runs once per
//   batch of records, not per record;
// - a record whose vault is no longer the open one (locked, or another vault opened) fails
//   without anything being sent.

#include "api/ApiClient.h"
#include "core/items/ItemRecord.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace tamsora {

class ItemListState;

// The counts the result dialog shows.
struct ImportCounts {
    int created = 0;
    int updated = 0;
    int skipped = 0;  // entries the importer could not use
    int failed = 0;
};

struct ImportRunOptions {
    // Called after each record with the number done and the total.
    std::function<void(int done, int total)> onProgress;
    // Called after each record: the import counts as activity for the auto-lock.
    std::function<void()> onActivity;
    // Records per batch of item-list work.
    int batchSize = 200;
    // The client of the favourite and archive calls (the item calls go through the state's own).
    ApiClient api = ApiClient::instance();
};

// True when an item's name equals the record's character for character (case counts,
// nothing is trimmed).
bool isSameItemName(const QString& itemName, const QString& recordName);

// The ids of the held items by name: the first held item of each name that has an id.
QHash<QString, qint64> itemIdsByName(const QList<ItemRecord>& items);

// One record's outcome.
enum class ImportOutcome { created, updated, failed };

// Seals and sends one record: an update of `existingId` when given, else a create. Raises
// what the sealing raises; every other failure is logged and gives `failed`.
QCoro::Task<ImportOutcome> importParsedItem(ItemListState& items, ItemRecord record, std::optional<qint64> existingId,
                                            ApiClient api = ApiClient::instance());

// Imports the records in order into the vault that is open when it starts; a failure of
// one record counts and the run goes on.
QCoro::Task<ImportCounts> importRecords(ItemListState& items, std::vector<ItemRecord> records,
                                        ImportRunOptions options = {});

}  // namespace tamsora
