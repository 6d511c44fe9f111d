#include "core/catalog/ItemTypeCatalog.h"

#include "core/catalog/FieldTypeCatalog.h"

#include <QHash>

namespace tamsora {

using namespace Qt::StringLiterals;

const QList<ItemTypeEntry>& ItemTypeCatalog::entries()
{
    static const QList<ItemTypeEntry> table = {
        {u"LOGIN"_s, u"登陆信息"_s, 0xE491},        {u"MEMO"_s, u"安全备注"_s, 0xE449},
        {u"CREDIT_CARD"_s, u"信用卡"_s, 0xE19F},    {u"IDENTITY"_s, u"身份标识"_s, 0xE0C8},
        {u"PASSWORD"_s, u"密码"_s, 0xE3AE},         {u"SSH_KEY"_s, u"SSH密钥"_s, 0xF0589},
        {u"API_KEY"_s, u"API凭证"_s, 0xE6C7},       {u"MEMBERSHIP"_s, u"会员信息"_s, 0xE13F},
        {u"WALLET"_s, u"加密钱包"_s, 0xE041},       {u"PASSPORT"_s, u"护照"_s, 0xE0EF},
        {u"DATABASE"_s, u"数据库"_s, 0xE609},       {u"WIFI_ROUTER"_s, u"无线路由器"_s, 0xE542},
        {u"SERVER"_s, u"服务器"_s, 0xE1E5},         {u"EMAIL"_s, u"电子邮箱账户"_s, 0xE3C3},
        {u"BANK_ACCOUNT"_s, u"银行账户"_s, 0xE040}, {u"DRIVER_LICENSE"_s, u"驾驶执照"_s, 0xE1D7},
    };
    return table;
}

namespace {

const ItemTypeEntry* findItemType(const QString& key)
{
    for (const auto& entry : ItemTypeCatalog::entries())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

}  // namespace

QStringList ItemTypeCatalog::keys()
{
    QStringList out;
    for (const auto& entry : entries())
        out.append(entry.key);
    return out;
}

QStringList ItemTypeCatalog::labels()
{
    QStringList out;
    for (const auto& entry : entries())
        out.append(entry.label);
    return out;
}

std::optional<QString> ItemTypeCatalog::label(const QString& key)
{
    if (const auto* entry = findItemType(key))
        return entry->label;
    return std::nullopt;
}

std::optional<char32_t> ItemTypeCatalog::icon(const QString& key)
{
    if (const auto* entry = findItemType(key))
        return entry->icon;
    return std::nullopt;
}

QString ItemTypeCatalog::labelOrKey(const QString& key) { return label(key).value_or(key); }

char32_t ItemTypeCatalog::iconOrGeneric(const QString& key) { return icon(key).value_or(kGenericIcon); }

QStringList ItemTypeTemplates::fieldTypes(const QString& key)
{
    static const QHash<QString, QStringList> templates = {
        {u"LOGIN"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"URL"_s}},
        {u"MEMO"_s, {u"TEXT"_s}},
        {u"CREDIT_CARD"_s, {u"CARD_NUMBER"_s, u"EXPIRATION_DATE"_s, u"CVV"_s, u"USERNAME"_s}},
        {u"IDENTITY"_s, {u"USERNAME"_s, u"ID_CARD"_s, u"EXPIRATION_DATE"_s}},
        {u"PASSWORD"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"URL"_s}},
        {u"SSH_KEY"_s, {u"USERNAME"_s, u"SSH_PRIVATE_KEY"_s, u"NOTES"_s}},
        {u"API_KEY"_s, {u"USERNAME"_s, u"API_KEY"_s, u"NOTES"_s}},
        {u"MEMBERSHIP"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"EXPIRATION_DATE"_s, u"NOTES"_s}},
        {u"WALLET"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"NOTES"_s}},
        {u"PASSPORT"_s, {u"USERNAME"_s, u"ID_CARD"_s, u"EXPIRATION_DATE"_s}},
        {u"DATABASE"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"URL"_s}},
        {u"WIFI_ROUTER"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"NOTES"_s}},
        {u"SERVER"_s, {u"USERNAME"_s, u"PASSWORD"_s, u"URL"_s, u"NOTES"_s}},
        {u"EMAIL"_s, {u"EMAIL"_s, u"PASSWORD"_s}},
        {u"BANK_ACCOUNT"_s, {u"USERNAME"_s, u"CARD_NUMBER"_s, u"EXPIRATION_DATE"_s, u"NOTES"_s}},
        {u"DRIVER_LICENSE"_s, {u"USERNAME"_s, u"ID_CARD"_s, u"EXPIRATION_DATE"_s}},
    };
    return templates.value(key);
}

QString ItemTypeTemplates::defaultFieldName(const QString& fieldType)
{
    return FieldTypeCatalog::label(fieldType).value_or(fieldType);
}

}  // namespace tamsora
