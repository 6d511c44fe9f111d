#include "transfer/import/LastPassCsvImporter.h"

#include "transfer/import/CsvReader.h"

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

const QString kSecureNoteUrl = u"http://sn"_s;

// The key types met so far in one file, by item type and key.
using NoteKeyTypes = QHash<QString, QHash<QString, NoteKeyType>>;

// The columns read, in the order of `kColumns`.
enum class Column : size_t { url, username, password, totp, extra, name, grouping, fav };
const QStringList kColumns = {u"url"_s,   u"username"_s, u"password"_s, u"totp"_s,
                              u"extra"_s, u"name"_s,     u"grouping"_s, u"fav"_s};

// The text after the first "NoteType:" that has one, trimmed; "" when there is none.
QString noteTypeName(const QString& extra)
{
    qsizetype from = 0;
    while ((from = extra.indexOf(u"NoteType:"_s, from)) >= 0) {
        from += 9;
        qsizetype end = from;
        while (end < extra.size() && extra[end] != u'\n' && extra[end] != u'\r')
            ++end;
        if (end > from)
            return extra.mid(from, end - from).trimmed();
    }
    return QString();
}

bool isPhoneJson(const QString& key, const QString& value)
{
    return value.startsWith(u'{') && value.endsWith(u'}') && value.contains(u"\"num\"")
           && containsAny(key.toLower(), {u"phone", u"mobile", u"fax"});
}

// The value of a name ("num", "ext" or "cc3l") in a phone object's text: the first place
// where the quoted name is followed by optional spaces, a colon, optional spaces and a quoted
// value of at least one character; "" when there is none.
QString phonePart(QStringView json, QStringView name)
{
    const QString quotedName = QLatin1Char('"') + name.toString() + QLatin1Char('"');
    for (qsizetype from = json.indexOf(quotedName); from >= 0; from = json.indexOf(quotedName, from + 1)) {
        qsizetype i = from + quotedName.size();
        while (i < json.size() && json[i].isSpace())
            ++i;
        if (i >= json.size() || json[i] != u':')
            continue;
        ++i;
        while (i < json.size() && json[i].isSpace())
            ++i;
        if (i >= json.size() || json[i] != u'"')
            continue;
        const qsizetype start = ++i;
        while (i < json.size() && json[i] != u'"')
            ++i;
        if (i < json.size() && i > start)
            return json.mid(start, i - start).toString();
    }
    return QString();
}

// The fields of one note, in the making. Lines "key: value" become fields; in a typed secure
// note the lines that follow a field without a colon of their own (the rest of a key block,
// an address on two lines) belong to that field, and everything after "Notes:" is the
// item's remark. Every other line goes to the remark, so nothing of the note is lost.
class NoteReader {
public:
    NoteReader(const ImportContext& ctx, NoteKeyTypes& keyTypes, ItemRecord& item, SortOrderCounter& order, qint64 now,
               bool typed)
        : ctx_(ctx), keyTypes_(keyTypes), item_(item), order_(order), now_(now), typed_(typed)
    {}

    void read(const QString& extra)
    {
        for (QStringView line : QStringView(extra).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (notes_)
                remark_ << line.toString();
            else
                takeLine(line);
        }
        flush();
    }

    QString remark() const
    {
        qsizetype first = 0;
        qsizetype last = remark_.size();
        while (first < last && remark_[first].trimmed().isEmpty())
            ++first;
        while (last > first && remark_[last - 1].trimmed().isEmpty())
            --last;
        return remark_.mid(first, last - first).join(u'\n');
    }

private:
    void takeLine(QStringView line)
    {
        const QStringView trimmed = line.trimmed();
        if (pem_) {
            pending_ << line.toString();
            if (trimmed.contains(u"-----END"_s))
                pem_ = false;
            return;
        }
        if (trimmed.isEmpty()) {
            if (open_ && typed_)
                blanks_ << line.toString();
            else
                remark_ << line.toString();
            return;
        }
        if (line.startsWith(u"NoteType:") || line.startsWith(u"Language:"))
            return;
        const qsizetype colon = line.indexOf(u':');
        const QString key = colon > 0 ? line.left(colon).trimmed().toString() : QString();
        if (!key.isEmpty()) {
            flush();
            const QString value = line.mid(colon + 1).trimmed().toString();
            if (typed_ && key == u"Notes"_s) {
                notes_ = true;
                if (!value.isEmpty())
                    remark_ << value;
                return;
            }
            key_ = key;
            pending_ = QStringList{value};
            open_ = true;
            startsBlock(value);
            return;
        }
        if (open_ && typed_) {
            pending_ << blanks_ << line.toString();
            blanks_.clear();
            startsBlock(trimmed);
            return;
        }
        remark_ << line.toString();
    }

    void startsBlock(QStringView text)
    {
        if (text.startsWith(u"-----BEGIN") && !text.contains(u"-----END"))
            pem_ = true;
    }

    void flush()
    {
        if (!open_)
            return;
        open_ = false;
        pem_ = false;
        remark_ << blanks_;
        blanks_.clear();
        // A key whose value opened on the next line starts with an empty first line.
        while (!pending_.isEmpty() && pending_.front().trimmed().isEmpty())
            pending_.removeFirst();
        const QString value = pending_.size() == 1 ? pending_.front() : pending_.join(u'\n');
        pending_.clear();
        if (value.isEmpty())
            return;
        if (isPhoneJson(key_, value)) {
            addPhone(value);
            return;
        }
        // The same keys come back in note after note: typed once per file, and the field
        // names share the one text.
        QHash<QString, NoteKeyType>& ofType = keyTypes_[item_.itemType];
        auto known = ofType.constFind(key_);
        if (known == ofType.cend())
            known = ofType.insert(key_, noteKeyType(key_, item_.itemType));
        add(known.key(), known->typeFor(value), value);
    }

    void addPhone(QString value)
    {
        value.replace(u"\\\""_s, u"\""_s);
        const QString number = phonePart(value, u"num");
        const QString extension = phonePart(value, u"ext");
        const QString country = phonePart(value, u"cc3l");
        if (!number.isEmpty())
            add(key_, u"PHONE"_s, number);
        if (!extension.isEmpty())
            add(key_ + u" Extension"_s, u"TEXT"_s, extension);
        if (!country.isEmpty())
            add(key_ + u" Country Code"_s, u"TEXT"_s, country);
    }

    void add(const QString& name, const QString& type, const QString& value)
    {
        item_.fields.append(importedField(ctx_, name, type, value, order_.nextSortOrder(), now_));
    }

    const ImportContext& ctx_;
    NoteKeyTypes& keyTypes_;
    ItemRecord& item_;
    SortOrderCounter& order_;
    qint64 now_;
    bool typed_;
    QString key_;
    QStringList pending_;
    QStringList blanks_;
    QStringList remark_;
    bool open_ = false;
    bool pem_ = false;
    bool notes_ = false;
};

std::optional<ItemRecord> convertLastPassRecord(const CsvRecordView& cells, const ImportContext& ctx,
                                                NoteKeyTypes& keyTypes)
{
    const QString name = cells[Column::name];
    if (name.isEmpty())
        return std::nullopt;
    const QString url = cells[Column::url];
    const QString extra = cells[Column::extra];
    const QString grouping = cells[Column::grouping];

    const qint64 now = ctx.now();
    SortOrderCounter order;
    ItemRecord item = importedItem(ctx, now);
    item.name = name;
    item.isFavorite = cells[Column::fav] == u"1"_s ? 1 : 0;
    if (!grouping.isEmpty())
        item.tags.append(importedTag(ctx, grouping, now));
    item.itemType = lastPassItemType(url, extra);
    const auto add = [&](const QString& value, const QString& label, const QString& type) {
        if (!value.isEmpty())
            item.fields.append(importedField(ctx, label, type, value, order.nextSortOrder(), now));
    };
    add(cells[Column::username], u"用户名"_s, u"USERNAME"_s);
    add(cells[Column::password], u"密码"_s, u"PASSWORD"_s);
    add(cells[Column::totp], u"一次性口令"_s, u"TOTP"_s);
    if (url != kSecureNoteUrl)
        add(url, u"网址"_s, u"URL"_s);
    if (!extra.isEmpty()) {
        const bool typed = url == kSecureNoteUrl && !noteTypeName(extra).isEmpty();
        NoteReader reader(ctx, keyTypes, item, order, now, typed);
        reader.read(extra);
        item.remark = reader.remark();
    }
    return item;
}

}  // namespace

QString lastPassItemType(const QString& url, const QString& extra)
{
    if (url != kSecureNoteUrl || !extra.contains(u"NoteType:"_s))
        return u"LOGIN"_s;
    // Secure-note kinds without an item type of their own take the nearest one.
    static const QHash<QString, QString> types = {
        {u"Address"_s, u"IDENTITY"_s},          {u"Credit Card"_s, u"CREDIT_CARD"_s},
        {u"Bank Account"_s, u"BANK_ACCOUNT"_s}, {u"Driver's License"_s, u"DRIVER_LICENSE"_s},
        {u"Passport"_s, u"PASSPORT"_s},         {u"Social Security"_s, u"IDENTITY"_s},
        {u"Insurance"_s, u"MEMBERSHIP"_s},      {u"Health Insurance"_s, u"MEMBERSHIP"_s},
        {u"Membership"_s, u"MEMBERSHIP"_s},     {u"Wi-Fi Password"_s, u"WIFI_ROUTER"_s},
        {u"Email Account"_s, u"EMAIL"_s},       {u"Instant Messenger"_s, u"LOGIN"_s},
        {u"Database"_s, u"DATABASE"_s},         {u"Server"_s, u"SERVER"_s},
        {u"SSH Key"_s, u"SSH_KEY"_s},           {u"Software License"_s, u"API_KEY"_s},
    };
    return types.value(noteTypeName(extra), u"LOGIN"_s);
}

NoteKeyType noteKeyType(const QString& key, const QString& itemType)
{
    const QString k = key.toLower();
    if (containsAny(k, {u"password", u"passphrase", u"pin", u"密码"}))
        return NoteKeyType{u"PASSWORD"_s, true};
    if (auto sealed = sealedTypeForLowerLabel(k.trimmed(), itemType))
        return NoteKeyType{*sealed, true};
    if (k.contains(u"email"_s))
        return NoteKeyType{u"EMAIL"_s, true};
    if (containsAny(k, {u"phone", u"mobile", u"fax"}))
        return NoteKeyType{u"PHONE"_s, false};
    if (containsAny(k, {u"url", u"website"}))
        return NoteKeyType{u"URL"_s, false};
    if (containsAny(k, {u"number", u"code"})) {
        if (containsAny(k, {u"card", u"account", u"routing"}))
            return NoteKeyType{u"CARD_NUMBER"_s, false};
        if (containsAny(k, {u"ssn", u"social", u"passport", u"license"}))
            return NoteKeyType{u"ID_CARD"_s, false};
    }
    if (containsAny(k, {u"date", u"expiration", u"birthday"}))
        return NoteKeyType{u"DATETIME"_s, false};
    if (containsAny(k, {u"username", u"user"}))
        return NoteKeyType{u"USERNAME"_s, false};
    if (k.contains(u"private key"_s))
        return NoteKeyType{u"SSH_PRIVATE_KEY"_s, false};
    if (k.contains(u"public key"_s))
        return NoteKeyType{u"TEXT"_s, false};
    return NoteKeyType{u"STRING"_s, false};
}

QString noteFieldType(const QString& key, const QString& value, const QString& itemType)
{
    return noteKeyType(key, itemType).typeFor(value);
}

ImportParseResult parseLastPassCsv(const QByteArray& bytes, const ImportContext& ctx)
{
    ImportParseResult result;
    try {
        const QString text = importText(bytes);
        if (text.isEmpty())
            return result;
        const CsvRows rows = readCsvRows(text);
        importDiagnostic(u"解析后的 CSV 记录数: "_s + QString::number(rows.size()));
        NoteKeyTypes keyTypes;
        convertCsvRecords(
            rows, u"CSV"_s, kColumns,
            [&ctx, &keyTypes](const CsvRecordView& cells) { return convertLastPassRecord(cells, ctx, keyTypes); },
            result);
    } catch (const ImportError& e) {
        result = {};
        result.error = e.text();
    }
    return result;
}

}  // namespace tamsora
