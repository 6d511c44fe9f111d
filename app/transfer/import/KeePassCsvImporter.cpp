/*
 * Turns a KeePass CSV export into item records. The bytes are decoded to text and read as a strict
 * table; some format errors lead to a second, lenient reading of the same text. Each row is then
 * converted on its own, with an item type guessed from keywords. An ImportError at any step
 * replaces the whole result, so no partial list is returned beside an error.
 */
#include "transfer/import/KeePassCsvImporter.h"

#include "transfer/import/CsvReader.h"

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

// One word found is enough for a rule to match. When several rules would match, their place in the
// table decides.
struct TypeRule {
    std::initializer_list<QStringView> words;
    const char16_t* type;
};

// The columns read, in the order of `kColumns`.
enum class Column : size_t { account, loginName, password, webSite, comments };
// Cells are looked up by enumerator, so this list and the enumeration must change together;
// swapping two entries in just one of them could store a password as a user name.
const QStringList kColumns = {u"Account"_s, u"Login Name"_s, u"Password"_s, u"Web Site"_s, u"Comments"_s};

std::optional<ItemRecord> convertKeePassRecord(const CsvRecordView& cells, const ImportContext& ctx)
{
    const QString account = csvCellText(cells[Column::account]);
    // The account text becomes the item's name, so a row without it gives no record, whatever its
    // other cells hold.
    if (account.isEmpty())
        return std::nullopt;
    const QString login = csvCellText(cells[Column::loginName]);
    const QString password = csvCellText(cells[Column::password]);
    const QString site = csvCellText(cells[Column::webSite]);
    const QString comments = csvCellText(cells[Column::comments]);

    const qint64 now = ctx.now();
    ItemRecord item = importedItem(ctx, now);
    item.name = account;
    item.remark = comments;
    item.itemType = guessItemType(account, site, comments);
    SortOrderCounter order;
    const auto add = [&](const QString& value, const QString& name, const QString& type) {
        // An empty value takes no sort number, which keeps the orders free of gaps: without a
        // login name, the password gets 0 and the address 1.
        if (!value.isEmpty())
            item.fields.append(importedField(ctx, name, type, value, order.nextSortOrder(), now));
    };
    add(login, u"用户名"_s, u"USERNAME"_s);
    add(password, u"密码"_s, u"PASSWORD"_s);
    add(site, u"网址"_s, u"URL"_s);
    add(comments, u"备注"_s, u"TEXT"_s);
    return item;
}

}  // namespace

QString guessItemType(const QString& name, const QString& address, const QString& notes)
{
    // Order matters because the words are matched as substrings. "银行卡" also contains "银行", so the
    // card rule must stand before the bank account rule or bank cards would become BANK_ACCOUNT.
    static const TypeRule nameRules[] = {
        {{u"身份证", u"身份"}, u"IDENTITY"},
        {{u"银行卡", u"信用卡"}, u"CREDIT_CARD"},
        {{u"服务器", u"密钥", u"server", u"key"}, u"SERVER"},
        {{u"备忘", u"笔记", u"memo", u"note"}, u"MEMO"},
        {{u"ssh", u"私钥"}, u"SSH_KEY"},
        {{u"api", u"凭证"}, u"API_KEY"},
        {{u"会员", u"会员卡", u"membership"}, u"MEMBERSHIP"},
        {{u"钱包", u"加密钱包", u"wallet"}, u"WALLET"},
        {{u"护照", u"passport"}, u"PASSPORT"},
        {{u"数据库", u"database", u"db"}, u"DATABASE"},
        {{u"路由器", u"wifi", u"router"}, u"WIFI_ROUTER"},
        {{u"银行", u"银行账户", u"bank"}, u"BANK_ACCOUNT"},
        {{u"驾照", u"驾驶执照", u"license"}, u"DRIVER_LICENSE"},
        {{u"邮箱", u"email", u"mail"}, u"EMAIL"},
    };
    // Notes are searched in their original case, hence both "SSH" and "ssh"; "Ssh" does not match.
    // The list is narrower than the one for names: "bank" in a title gives BANK_ACCOUNT, but in
    // the notes it decides nothing.
    static const TypeRule notesRules[] = {
        {{u"身份证", u"身份"}, u"IDENTITY"},
        {{u"银行卡", u"信用卡"}, u"CREDIT_CARD"},
        {{u"服务器", u"密钥"}, u"SERVER"},
        {{u"备忘", u"笔记"}, u"MEMO"},
        {{u"SSH", u"ssh"}, u"SSH_KEY"},
        {{u"API", u"api"}, u"API_KEY"},
        {{u"会员", u"会员卡"}, u"MEMBERSHIP"},
        {{u"钱包", u"加密钱包"}, u"WALLET"},
        {{u"护照"}, u"PASSPORT"},
        {{u"数据库", u"database"}, u"DATABASE"},
        {{u"路由器", u"wifi"}, u"WIFI_ROUTER"},
        {{u"银行", u"银行账户"}, u"BANK_ACCOUNT"},
        {{u"驾照", u"驾驶执照"}, u"DRIVER_LICENSE"},
    };
    const QString lowerName = name.toLower();
    // Every name rule is tried before any notes rule, so a title "Passport" with "api" in its
    // notes gives PASSPORT.
    for (const TypeRule& rule : nameRules)
        if (containsAny(lowerName, rule.words))
            return QString::fromUtf16(rule.type);
    for (const TypeRule& rule : notesRules)
        if (containsAny(notes, rule.words))
            return QString::fromUtf16(rule.type);
    // The address counts only when neither name nor notes held a keyword.
    if (address.startsWith(u"mailto:"_s))
        return u"EMAIL"_s;
    return u"LOGIN"_s;
}

ImportParseResult parseKeePassCsv(const QByteArray& bytes, const ImportContext& ctx)
{
    ImportParseResult result;
    try {
        const QString text = importText(bytes);
        // Empty text is a valid export without entries: no records and no error.
        if (text.isEmpty())
            return result;
        CsvTable rows;
        try {
            // KeePass writes \" and \\ inside its quoted cells: decoded always.
            rows = readCsvTable(text, CsvOptions{.backslashEscapes = true});
        } catch (const CsvError& e) {
            // An unbalanced quote is passed on instead of being retried, so the lenient reader is
            // used only for other format errors.
            if (e.unbalancedQuote())
                throw;
            importDiagnostic(e.text());
            importDiagnostic(u"回退到健壮解析方法..."_s);
            // Starts again from the full text; the failed strict read left `rows` unassigned.
            rows = CsvTable(parseCsvLinesLeniently(text));
            importDiagnostic(u"健壮解析成功，记录数: "_s + QString::number(rows.size()));
        }
        importDiagnostic(u"CSV 记录数: "_s + QString::number(rows.size()));
        convertCsvRecords(
            rows, u"KeePass CSV"_s, kColumns,
            [&ctx](const CsvRecordView& cells) { return convertKeePassRecord(cells, ctx); }, result);
    } catch (const ImportError& e) {
        // Cleared before the error is set, which drops records already converted and keeps the
        // rule that a failed file has none.
        result = {};
        result.error = e.text();
    }
    return result;
}

}  // namespace tamsora
