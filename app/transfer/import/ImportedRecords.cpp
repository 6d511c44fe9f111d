/*
 * Carries an export from disk to records in steps the importers share. Bytes are read under a size
 * cap, checked as UTF-8 and turned into text or JSON; the builders then stamp the vault id and one
 * time on each record. A failure that condemns the whole file leaves as ImportError, while a
 * single unusable value gives an empty optional, a null pointer or an empty string. Diagnostic
 * lines go through one process-wide sink guarded by a mutex, since parsing may run on another
 * thread.
 */
#include "transfer/import/ImportedRecords.h"

#include "api/records/RecordJson.h"
#include "core/catalog/FieldTypeCatalog.h"
#include "core/crypto/Utf8Text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cstdio>

namespace tamsora {

using namespace Qt::StringLiterals;

const std::array<QString, 8>& TagPalette::colors()
{
    static const std::array<QString, 8> palette = {
        u"#42A5F5"_s, u"#66BB6A"_s, u"#FFA726"_s, u"#AB47BC"_s, u"#EC407A"_s, u"#26C6DA"_s, u"#D4E157"_s, u"#8D6E63"_s,
    };
    return palette;
}

QString tagColorFor(const QString& name)
{
    // The 32-bit product wraps on purpose; a wider type would change the colours. An empty name
    // keeps the start value, and 2166136261 % 8 = 5 picks #26C6DA. For "a" the low three bits go 5
    // ^ 1 = 4, then 4 * 3 = 12, so index 4.
    quint32 h = 2166136261u;
    for (const QChar c : name) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return TagPalette::colors()[h % 8];
}

std::optional<qint64> parseIsoDateMillis(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    QString text = QString::fromUtf8(value.get_ref<const std::string&>());
    if (text.isEmpty())
        return std::nullopt;
    // Qt reads at most milliseconds; finer digits are cut, which drops them towards the past
    // because a fraction always counts forward from its second.
    thread_local const QRegularExpression fraction(u"^(.*T\\d\\d:\\d\\d:\\d\\d)[.,](\\d+)(.*)$"_s);
    if (const auto m = fraction.match(text); m.hasMatch()) {
        // The pattern guarantees at least one digit, so two zeros are enough padding: "5" becomes
        // "500" and "123456" becomes "123". Before 1970 this still cuts towards the past:
        // 23:59:59.9999 UTC on the last day of 1969 gives -1.
        const QString digits = (m.captured(2) + u"00"_s).left(3);
        text = m.captured(1) + u'.' + digits + m.captured(3);
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

// Each call reads the clock again, so a converter takes the time once per record and hands it to
// the builders; otherwise an item and its fields could differ by a few milliseconds.
qint64 ImportContext::now() const { return clock ? clock() : QDateTime::currentMSecsSinceEpoch(); }

// The encryption flag follows from the type alone. The value is stored here as plain text even
// when the flag is 1.
FieldRecord importedField(const ImportContext& ctx, const QString& name, const QString& type, QString value,
                          qint64 sortOrder, qint64 now)
{
    // Built in place: the texts are taken by their copy and move constructors, which are
    // inline, where assigning them one by one calls into the library for each.
    return FieldRecord{
        .id = std::nullopt,
        .vaultId = ctx.vaultId,
        .itemId = 0,
        .fieldName = name,
        .fieldType = type,
        .fieldValue = std::move(value),
        .isEncrypted = SensitiveFieldTypes::contains(type) ? 1 : 0,
        .sortOrder = sortOrder,
        .createdAt = now,
        .updatedAt = now,
    };
}

TagRecord importedTag(const ImportContext& ctx, const QString& name, qint64 now)
{
    TagRecord t;
    t.vaultId = ctx.vaultId;
    t.name = name;
    t.color = tagColorFor(name);
    t.createdAt = now;
    t.updatedAt = now;
    return t;
}

ItemRecord importedItem(const ImportContext& ctx, qint64 now, qsizetype fieldRoom)
{
    ItemRecord item;
    // A caller that later assigns a finished list passes 0, because room reserved here would be
    // discarded with the replaced list.
    if (fieldRoom > 0)
        item.fields.reserve(fieldRoom);
    item.vaultId = ctx.vaultId;
    item.createdAt = now;
    item.updatedAt = now;
    return item;
}

bool containsAny(QStringView text, std::initializer_list<QStringView> words)
{
    for (QStringView w : words)
        if (text.contains(w))
            return true;
    return false;
}

QString unnamedItemName() { return u"未命名项目"_s; }

std::optional<QString> sealedTypeForLabel(const QString& label, const QString& itemType)
{
    // The lowered temporary lives until the call returns, which keeps the view into it valid; the
    // result owns its text.
    return sealedTypeForLowerLabel(label.trimmed().toLower(), itemType);
}

std::optional<QString> sealedTypeForLowerLabel(QStringView l, const QString& itemType)
{
    // The tests run from specific to general, and the first hit wins. "card verification number"
    // also holds "card" and "number", so it would become CARD_NUMBER if the security code test did
    // not come first.
    const auto any = [&l](std::initializer_list<QStringView> words) { return containsAny(l, words); };
    if (any({u"cvv", u"cvc", u"security code", u"verification number", u"安全码"}))
        return u"CVV"_s;
    if (any({u"expir", u"过期", u"有效期"}))
        return u"EXPIRATION_DATE"_s;
    // The space in " no" asks for the start of a word: "card no" matches, "casino card" does not.
    if (any({u"ccnum", u"卡号"}) || (l.contains(u"card") && any({u"number", u" no"})))
        return u"CARD_NUMBER"_s;
    if (any({u"ssn", u"social security", u"passport", u"license number", u"licence number", u"身份证", u"护照号",
             u"驾照号"}))
        return u"ID_CARD"_s;
    // Compared whole rather than searched for, so "phone number" is not caught. A bare "number" on
    // an item type not named below stays undecided.
    if (l == u"number" || l == u"号码") {
        if (itemType == u"CREDIT_CARD"_s)
            return u"CARD_NUMBER"_s;
        if (itemType == u"PASSPORT"_s || itemType == u"DRIVER_LICENSE"_s || itemType == u"IDENTITY"_s)
            return u"ID_CARD"_s;
    }
    return std::nullopt;
}

QByteArray readImportFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing file passes this test and is reported by the failed open below.
    if (info.exists() && info.size() > kMaxImportBytes)
        throw ImportError(u"文件超过 50 MiB，无法导入"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(u"无法读取导入文件"_s);
    // The size may have changed since it was looked at: read no more than the cap allows.
    QByteArray bytes = file.read(kMaxImportBytes + 1);
    // The one extra byte tells a file exactly at the cap from a longer one: 52428800 bytes are
    // accepted, 52428801 refused.
    if (bytes.size() > kMaxImportBytes)
        throw ImportError(u"文件超过 50 MiB，无法导入"_s);
    // A failed read can also return an empty array, so the error state is what separates it from
    // an empty file.
    if (file.error() != QFile::NoError)
        throw ImportError(u"无法读取导入文件"_s);
    return bytes;
}

QByteArray importUtf8(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // Removing the mark detaches the copy, so the caller's bytes stay unchanged.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    if (!isValidUtf8(body.constData(), size_t(body.size())))
        throw ImportError(u"文件不是有效的 UTF-8 文本，请以 UTF-8 编码导出后重试"_s);
    return body;
}

QString importText(const QByteArray& bytes)
{
    // Checked first, so the BOM-keeping decoder sees no BOM and no malformed byte.
    return decodeUtf8Replacing(importUtf8(bytes));
}

namespace {

constexpr int kMaxJsonNesting = 128;

// The deepest nesting of lists and objects in the text, counted outside strings.
int jsonNesting(const QByteArray& utf8)
{
    // A single pass without recursion, so the depth of the text costs no stack. For [{"a":"]"}]
    // the answer is 2, because the bracket inside the string is not counted.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            // The escaped character is skipped together with its backslash; otherwise \" would end
            // the string early and brackets in the rest of it would count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Stray closers can take the depth below zero. Such text is malformed, and the parser
            // rejects it afterwards.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

nlohmann::json parseImportJson(const QByteArray& utf8)
{
    // Runs before the parser builds anything. Depth 128 is still accepted, 129 is refused.
    if (jsonNesting(utf8) > kMaxJsonNesting)
        throw ImportError(u"JSON 嵌套层级过深"_s);
    try {
        return nlohmann::json::parse(utf8.cbegin(), utf8.cend());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's own text quotes the bytes it last read; name the line instead.
        const qsizetype upTo = std::min<qsizetype>(qsizetype(e.byte), utf8.size());
        const qsizetype line = utf8.left(upTo).count('\n') + 1;
        throw ImportError(u"不是有效的 JSON 文件（第 %1 行附近有错误）"_s.arg(line));
    } catch (const nlohmann::json::exception&) {
        // A number too large for any numeric type, for one.
        throw ImportError(u"不是有效的 JSON 文件（含有无法读取的数值）"_s);
    }
}

std::optional<QString> jsonText(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return QString::fromUtf8(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? u"true"_s : u"false"_s;
    case nlohmann::json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // The parser stores non-negative integers as unsigned, so 18446744073709551615 keeps all its
    // digits here, where a signed read would not hold it.
    case nlohmann::json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case nlohmann::json::value_t::number_float:
        // Written back from the stored double, not from the file's spelling: 1.50 comes out as
        // 1.5.
        return QString::fromStdString(value.dump());
    default:
        return std::nullopt;
    }
}

const nlohmann::json* jsonMember(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object` and is valid only while that value lives and the member stays in place.
    return &*it;
}

QString jsonMemberText(const nlohmann::json& object, const char* key)
{
    // A missing key, a null, a list and an object all end as the same empty text; callers that
    // must tell them apart need jsonMember.
    const auto* v = jsonMember(object, key);
    return v ? jsonText(*v).value_or(QString()) : QString();
}

namespace {

QMutex& sinkMutex()
{
    static QMutex m;
    return m;
}

std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}

}  // namespace

void importDiagnostic(const QString& line)
{
    // Held while the sink runs, so lines from several threads do not overlap. The mutex is not
    // recursive: a sink must not call importDiagnostic or setImportDiagnosticSink, or it would
    // wait for itself.
    QMutexLocker lock(&sinkMutex());
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void setImportDiagnosticSink(std::function<void(const QString&)> s)
{
    // Waits for a sink call in progress, so the old sink is no longer in use once this returns. An
    // empty function restores standard output.
    QMutexLocker lock(&sinkMutex());
    sink() = std::move(s);
}

}  // namespace tamsora
