#include "core/items/ItemConversions.h"

#include "api/ParallelRuns.h"

#include "platform/Log.h"

namespace tamsora {

namespace {

const QString& openFailedText()
{
    static const QString text = QStringLiteral("解密失败，已拒绝（fail-closed）: ");
    return text;
}

// The opened value, or nullopt (logged) when it does not open.
std::optional<QString> openFieldValue(const QString& value, const std::optional<RsaKey>& key)
{
    if (value.isEmpty())
        return QString();
    if (!key) {
        logError(openFailedText() + QStringLiteral("客户端私钥（clientPrivateKeyPem）缺失或无法读取"));
        return std::nullopt;
    }
    QString error;
    std::optional<QString> opened = tryOpenEnvelope(value, *key, &error);
    if (!opened)
        logError(openFailedText() + error);
    return opened;
}

PasswordItemFieldIn toFieldInput(const FieldRecord& field, qint64 fieldId)
{
    PasswordItemFieldInBuilder b;
    b.setFieldName(field.fieldName)
        .setFieldValue(sealForServer(field.fieldValue))
        .setFieldType(field.fieldType)
        .setIsEncrypted(field.isEncrypted == 1)
        .setSortOrder(field.sortOrder)
        .setFieldId(fieldId);
    return b.build();
}

PasswordItemCreate fillItemRequest(const ItemRecord& item, const QList<FieldRecord>& fields,
                                   const QList<TagRecord>& tags, bool forUpdate)
{
    std::vector<PasswordItemFieldIn> inputs;
    inputs.reserve(size_t(fields.size()));
    for (const FieldRecord& f : fields)
        inputs.push_back(forUpdate ? toFieldInputForUpdate(f) : toFieldInputForCreate(f));
    std::vector<QString> tagNames;
    tagNames.reserve(size_t(tags.size()));
    for (const TagRecord& t : tags)
        tagNames.push_back(t.name);

    return PasswordItemCreate::fromUpdates([&](PasswordItemCreateBuilder& b) {
        b.setVaultId(item.vaultId).setName(item.name).setItemType(item.itemType).setRemark(item.remark);
        b.fields().replace(std::move(inputs));
        b.tags().replace(std::move(tagNames));
    });
}

}  // namespace

HeldValues::HeldValues(QList<ItemRecord> items, qint64 vaultId) : items_(std::move(items))
{
    byId_.reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const ItemRecord& item = items_[i];
        if (item.id && item.vaultId == vaultId)
            byId_.insert(*item.id, i);
    }
}

const ItemRecord* HeldValues::find(qint64 id, qint64 updatedAt) const
{
    const auto it = byId_.constFind(id);
    if (it == byId_.constEnd())
        return nullptr;
    const ItemRecord& item = items_[*it];
    return item.updatedAt == updatedAt ? &item : nullptr;
}

namespace {

// The held value of the reply's field, when the held copy has the same field and it opened.
const QString* heldValue(const ItemRecord* held, const PasswordItemFieldOut& field)
{
    if (!held)
        return nullptr;
    const qint64 sealed = field.isEncrypted().value_or(false) ? 1 : 0;
    for (const FieldRecord& mine : held->fields)
        if (mine.id == field.id() && !mine.unopened && mine.isEncrypted == sealed
            && mine.fieldType == field.fieldType())
            return &mine.fieldValue;
    return nullptr;
}

}  // namespace

OpenedItem openItemDetailFields(const PasswordItemOut& item, const std::optional<RsaKey>& key, const ItemRecord* held)
{
    const auto& fields = item.fields();
    std::vector<PasswordItemFieldOut> opened;
    opened.reserve(size_t(fields.size()));
    std::vector<qsizetype> unopened;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const PasswordItemFieldOut& field = fields[i];
        const QString* kept = field.fieldValue().isEmpty() ? nullptr : heldValue(held, field);
        std::optional<QString> value = kept ? std::optional<QString>(*kept) : openFieldValue(field.fieldValue(), key);
        if (!value)
            unopened.push_back(i);
        opened.push_back(
            field.rebuild([&](PasswordItemFieldOutBuilder& b) { b.setFieldValue(value.value_or(QString())); }));
    }
    PasswordItemOut rebuilt = item.rebuild([&](PasswordItemOutBuilder& b) { b.fields().replace(std::move(opened)); });
    return OpenedItem{std::move(rebuilt), std::move(unopened)};
}

QList<OpenedItem> openItemListFields(std::span<const PasswordItemOut> items, const std::optional<RsaKey>& key,
                                     const HeldValues* held)
{
    QList<OpenedItem> out;
    out.reserve(qsizetype(items.size()));
    for (const PasswordItemOut& item : items)
        out.append(openItemDetailFields(item, key, held ? held->find(item.id(), item.updatedAt()) : nullptr));
    return out;
}

QString itemSubtitle(const BuiltList<PasswordItemFieldOut>& fields)
{
    static const QString order[] = {
        QStringLiteral("USERNAME"), QStringLiteral("EMAIL"),  QStringLiteral("PHONE"),
        QStringLiteral("STRING"),   QStringLiteral("NUMBER"),
    };
    for (const QString& type : order)
        for (const PasswordItemFieldOut& f : fields)
            if (f.fieldType() == type && !f.fieldValue().isEmpty())
                return f.fieldValue();
    return QStringLiteral("--");
}

TagRecord toTagRecord(const TagOut& tag, qint64 vaultId)
{
    return TagRecord{
        .id = tag.id(),
        .vaultId = vaultId,
        .name = tag.name(),
        .color = tag.color(),
        .itemCount = std::nullopt,
        .createdAt = 0,
        .updatedAt = 0,
    };
}

ItemRecord toItemRecord(const PasswordItemOut& item, const std::vector<qsizetype>& unopenedFields)
{
    ItemRecord record{
        .id = item.id(),
        .vaultId = item.vaultId(),
        .name = item.name(),
        .subName = itemSubtitle(item.fields()),
        .itemType = item.itemType(),
        .icon = item.icon(),
        .isFavorite = item.favorite() ? 1 : 0,
        .archived = item.archive() ? 1 : 0,
        .remark = item.remark(),
        .createdAt = item.createdAt(),
        .updatedAt = item.updatedAt(),
        .fields = {},
        .tags = {},
    };

    const auto& fields = item.fields();
    record.fields.reserve(fields.size());
    auto nextUnopened = unopenedFields.begin();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const PasswordItemFieldOut& f = fields[i];
        const bool unopened = nextUnopened != unopenedFields.end() && *nextUnopened == i;
        if (unopened)
            ++nextUnopened;
        record.fields.append(FieldRecord{
            .id = f.id(),
            .vaultId = item.vaultId(),
            .itemId = item.id(),
            .fieldName = f.fieldName(),
            .fieldType = f.fieldType(),
            .fieldValue = unopened ? QString() : f.fieldValue(),
            .isEncrypted = f.isEncrypted().value_or(false) ? 1 : 0,
            .sortOrder = f.sortOrder().value_or(0),
            .createdAt = item.createdAt(),
            .updatedAt = item.updatedAt(),
            .unopened = unopened,
        });
    }

    const auto& tags = item.tags();
    record.tags.reserve(tags.size());
    for (const TagOut& t : tags)
        record.tags.append(toTagRecord(t, item.vaultId()));
    return record;
}

ItemRecord toItemRecord(const OpenedItem& opened) { return toItemRecord(opened.item, opened.unopenedFields); }

std::optional<QList<ItemRecord>> toItemRecordList(const std::optional<QList<OpenedItem>>& items)
{
    if (!items)
        return std::nullopt;
    // A large vault's list is converted on several cores.
    const size_t count = size_t(items->size());
    QList<ItemRecord> out(items->size());
    ItemRecord* records = out.data();
    const OpenedItem* opened = items->constData();
    const size_t runs = parallelRunCount(count);
    forEachRun(runs, [&](size_t run) {
        for (size_t i = runStart(run, runs, count); i < runStart(run + 1, runs, count); ++i)
            records[i] = toItemRecord(opened[i]);
    });
    return out;
}

PasswordItemFieldIn toFieldInputForCreate(const FieldRecord& field) { return toFieldInput(field, 0); }

PasswordItemFieldIn toFieldInputForUpdate(const FieldRecord& field)
{
    return toFieldInput(field, field.id.value_or(0));
}

UnopenedFieldError::UnopenedFieldError()
    : std::runtime_error(QStringLiteral("有字段的值未能解密，保存会用空值覆盖服务端的值，已拒绝").toStdString())
{}

PasswordItemCreate fillItemCreateRequest(const ItemRecord& item, const QList<FieldRecord>& fields,
                                         const QList<TagRecord>& tags)
{
    return fillItemRequest(item, fields, tags, false);
}

PasswordItemCreate fillItemUpdateRequest(const ItemRecord& item, const QList<FieldRecord>& fields,
                                         const QList<TagRecord>& tags)
{
    if (hasUnopenedField(fields))
        throw UnopenedFieldError();
    return fillItemRequest(item, fields, tags, true);
}

}  // namespace tamsora
