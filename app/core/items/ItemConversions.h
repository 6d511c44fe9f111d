#pragma once
// The border between the service's item records and the client's own: opening the
// transport wrap of the field values in item replies, turning reply items and tags into
// local records, and filling the item create and update requests from local records.
//
// Only field values travel wrapped for the service; a value sealed under the vault key
// stays sealed in the local record (it is wrapped once more on the way out).

#include "api/records/PasswordItemCreate.h"
#include "api/records/PasswordItemFieldIn.h"
#include "api/records/PasswordItemOut.h"
#include "api/records/TagOut.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/items/ItemRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace tamsora {

// A reply item whose field values have been opened, and which of them did not open (their
// value is "" in the item).
struct OpenedItem {
    PasswordItemOut item;
    // Indexes into item.fields(), ascending.
    std::vector<qsizetype> unopenedFields;
};

// The opened values of the items a refresh starts with, so that an item the service sends
// unchanged is not opened again. Only items of the given vault with an id count.
class HeldValues {
public:
    HeldValues() = default;
    HeldValues(QList<ItemRecord> items, qint64 vaultId);
    // The held item with this id and updated_at, or null.
    const ItemRecord* find(qint64 id, qint64 updatedAt) const;
    bool isEmpty() const { return byId_.isEmpty(); }

private:
    QList<ItemRecord> items_;
    QHash<qint64, qsizetype> byId_;
};

// The item with every field value opened: "" stays "", a value that does not open becomes
// "" and is listed as unopened, with one error line each ("解密失败，已拒绝（fail-closed）: ").
// Without a key every non-empty value is unopened. Everything else stays as received.
// With a held copy of the same item (same id and updated_at), a field whose id, type and
// sealing match a held field that opened takes the held value instead of being opened
// again: the same value an opening gives. Safe on any thread.
OpenedItem openItemDetailFields(const PasswordItemOut& item, const std::optional<RsaKey>& key,
                                const ItemRecord* held = nullptr);
QList<OpenedItem> openItemListFields(std::span<const PasswordItemOut> items, const std::optional<RsaKey>& key,
                                     const HeldValues* held = nullptr);

// The sub-name: the first non-empty value among the fields of type USERNAME, then EMAIL,
// PHONE, STRING, NUMBER; "--" when there is none. Values are taken as they stand.
QString itemSubtitle(const BuiltList<PasswordItemFieldOut>& fields);

TagRecord toTagRecord(const TagOut& tag, qint64 vaultId);

// The local record of a reply item. Each field takes the item's vault id, id and times;
// the fields listed in `unopenedFields` carry the unopened mark.
ItemRecord toItemRecord(const PasswordItemOut& item, const std::vector<qsizetype>& unopenedFields = {});
ItemRecord toItemRecord(const OpenedItem& opened);
// Same order; none for none. Safe on any thread.
std::optional<QList<ItemRecord>> toItemRecordList(const std::optional<QList<OpenedItem>>& items);

// A field of a request: its value wrapped with sealForServer (raises CryptoError when that
// fails), "is_encrypted" true exactly when the local flag is 1. A create sends "field_id" 0;
// an update the field's id, or 0 for a field new to the item.
PasswordItemFieldIn toFieldInputForCreate(const FieldRecord& field);
PasswordItemFieldIn toFieldInputForUpdate(const FieldRecord& field);

// Refused: an update request that would carry a field whose value never opened, since its
// "" would overwrite the value the service holds.
class UnopenedFieldError : public std::runtime_error {
public:
    UnopenedFieldError();
    QString text() const { return QString::fromUtf8(what()); }
};

// The body of the add call and of the update call: vault id, name, type and remark of the
// item (not its icon or flags), the given fields in order, the names of the given tags in
// order. The update form raises UnopenedFieldError before sealing anything when a field
// carries the unopened mark.
PasswordItemCreate fillItemCreateRequest(const ItemRecord& item, const QList<FieldRecord>& fields,
                                         const QList<TagRecord>& tags);
PasswordItemCreate fillItemUpdateRequest(const ItemRecord& item, const QList<FieldRecord>& fields,
                                         const QList<TagRecord>& tags);

}  // namespace tamsora
