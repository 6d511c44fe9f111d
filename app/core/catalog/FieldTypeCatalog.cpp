#include "core/catalog/FieldTypeCatalog.h"

#include <algorithm>
#include <utility>

namespace tamsora {

using namespace Qt::StringLiterals;

const QList<FieldTypeEntry>& FieldTypeCatalog::entries()
{
    static const QList<FieldTypeEntry> table = {
        {u"USERNAME"_s, u"用户名"_s},
        {u"PASSWORD"_s, u"密码"_s},
        {u"URL"_s, u"网址"_s},
        {u"TOTP"_s, u"一次性口令"_s},
        {u"EMAIL"_s, u"邮箱"_s},
        {u"PHONE"_s, u"手机号"_s},
        {u"SECURITY_QUESTION"_s, u"密保问题"_s},
        {u"NOTES"_s, u"备注"_s},
        {u"CARD_NUMBER"_s, u"银行卡号"_s},
        {u"NUMBER"_s, u"账号"_s},
        {u"STRING"_s, u"文本"_s},
        {u"DATETIME"_s, u"日期时间"_s},
        {u"EXPIRATION_DATE"_s, u"过期日期"_s},
        {u"CVV"_s, u"信用卡安全码"_s},
        {u"API_KEY"_s, u"API密钥"_s},
        {u"SSH_PRIVATE_KEY"_s, u"SSH私钥"_s},
        {u"RECOVERY_CODE"_s, u"恢复代码"_s},
        {u"TEXT"_s, u"自定义字段"_s},
        {u"ID_CARD"_s, u"身份证号"_s},
    };
    return table;
}

QStringList FieldTypeCatalog::codes()
{
    QStringList out;
    for (const auto& entry : entries())
        out.append(entry.code);
    return out;
}

std::optional<QString> FieldTypeCatalog::label(const QString& code)
{
    for (const auto& entry : entries())
        if (entry.code == code)
            return entry.label;
    return std::nullopt;
}

FieldTypeHint FieldTypeHints::hint(const QString& code)
{
    static const QList<std::pair<QString, FieldTypeHint>> hints = {
        {u"USERNAME"_s, {u"用户名或登录名"_s, 0xE491}}, {u"PASSWORD"_s, {u"密码字段（自动加密）"_s, 0xE3AE}},
        {u"EMAIL"_s, {u"邮箱地址"_s, 0xE22A}},          {u"URL"_s, {u"网站地址"_s, 0xE380}},
        {u"PHONE"_s, {u"电话号码"_s, 0xE4A2}},          {u"CARD_NUMBER"_s, {u"银行卡号"_s, 0xE19F}},
    };
    for (const auto& [hintCode, hint] : hints)
        if (hintCode == code)
            return hint;
    return {u"文本字段"_s, 0xE649};
}

const QStringList& SensitiveFieldTypes::codes()
{
    static const QStringList sealed = {
        u"PASSWORD"_s, u"TOTP"_s,    u"SECURITY_QUESTION"_s, u"CARD_NUMBER"_s,   u"EXPIRATION_DATE"_s,
        u"CVV"_s,      u"API_KEY"_s, u"SSH_PRIVATE_KEY"_s,   u"RECOVERY_CODE"_s, u"ID_CARD"_s,
    };
    return sealed;
}

bool SensitiveFieldTypes::contains(const QString& code)
{
    // Compared with ==, which tells codes of another length apart without a call; an import
    // asks this for every field it makes.
    const QStringList& sealed = codes();
    return std::find(sealed.cbegin(), sealed.cend(), code) != sealed.cend();
}

}  // namespace tamsora
