#include "transfer/import/LastPassCsvImporter.h"

#include "transfer/import/CsvReader.h"

#include <QStringTokenizer>

#include <iterator>
#include <span>
#include <unordered_map>
#include <vector>

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

const QString kSecureNoteUrl = u"http://sn"_s;

// Hash and equality of string keys that also take a view, so that looking up a text of the
// file needs no string of its own.
struct TextHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const { return qHash(text); }
};
template <class Value>
using TextMap = std::unordered_map<QString, Value, TextHash, std::equal_to<>>;

// What a note key gives, worked out once per file: its field type, whether it names a phone
// (whose JSON value becomes up to three fields) and the names of those extra fields.
struct NoteKey {
    NoteKeyType type;
    bool phone = false;
    QString extensionName;
    QString countryName;
};

// The keys met so far in one file, by item type and key; a key's text is the map's key, which
// every field of that name shares.
using NoteKeys = TextMap<TextMap<NoteKey>>;

// The tag list of each grouping met so far in one file. Records stamped in the same
// millisecond with the same grouping have equal lists, so they share one.
class GroupingTags {
public:
    QList<TagRecord> tagsOf(QStringView grouping, const ImportContext& ctx, qint64 now)
    {
        auto known = lists_.find(grouping);
        if (known == lists_.end()) {
            QString name = grouping.toString();
            QList<TagRecord> tags{importedTag(ctx, name, now)};
            known = lists_.emplace(std::move(name), std::move(tags)).first;
        } else if (known->second.constFirst().createdAt != now) {
            known->second = QList<TagRecord>{importedTag(ctx, known->first, now)};
        }
        return known->second;
    }

private:
    TextMap<QList<TagRecord>> lists_;
};

// Lines of a note as views into its cell, kept for the file so that a note needs no lists
// of its own.
struct NoteLines {
    std::vector<QStringView> pending;
    std::vector<QStringView> blanks;
    std::vector<QStringView> remark;
};

// What converting one file keeps from record to record. A record's fields are gathered in
// `fields` first, so that its list is made once at its final size.
struct LastPassFileState {
    NoteKeys keys;
    GroupingTags tags;
    NoteLines lines;
    std::vector<FieldRecord> fields;
};

// The columns read, in the order of `kColumns`.
enum class Column : size_t { url, username, password, totp, extra, name, grouping, fav };
const QStringList kColumns = {u"url"_s,   u"username"_s, u"password"_s, u"totp"_s,
                              u"extra"_s, u"name"_s,     u"grouping"_s, u"fav"_s};

// The text after the first "NoteType:" that has one, trimmed; "" when there is none.
QStringView noteTypeName(QStringView extra)
{
    qsizetype from = 0;
    while ((from = extra.indexOf(u"NoteType:", from)) >= 0) {
        from += 9;
        qsizetype end = from;
        while (end < extra.size() && extra[end] != u'\n' && extra[end] != u'\r')
            ++end;
        if (end > from)
            return extra.mid(from, end - from).trimmed();
    }
    return QStringView();
}

// The item type of a secure note by its "NoteType:" name; LOGIN for none or an unknown one.
QString itemTypeOfNote(QStringView noteType)
{
    // Secure-note kinds without an item type of their own take the nearest one.
    struct Kind {
        QStringView noteType;
        QString itemType;
    };
    static const Kind kinds[] = {
        {u"Address", u"IDENTITY"_s},          {u"Credit Card", u"CREDIT_CARD"_s},
        {u"Bank Account", u"BANK_ACCOUNT"_s}, {u"Driver's License", u"DRIVER_LICENSE"_s},
        {u"Passport", u"PASSPORT"_s},         {u"Social Security", u"IDENTITY"_s},
        {u"Insurance", u"MEMBERSHIP"_s},      {u"Health Insurance", u"MEMBERSHIP"_s},
        {u"Membership", u"MEMBERSHIP"_s},     {u"Wi-Fi Password", u"WIFI_ROUTER"_s},
        {u"Email Account", u"EMAIL"_s},       {u"Instant Messenger", u"LOGIN"_s},
        {u"Database", u"DATABASE"_s},         {u"Server", u"SERVER"_s},
        {u"SSH Key", u"SSH_KEY"_s},           {u"Software License", u"API_KEY"_s},
    };
    if (!noteType.isEmpty())
        for (const Kind& kind : kinds)
            if (kind.noteType == noteType)
                return kind.itemType;
    return u"LOGIN"_s;
}

// The lines joined with "\n"; a null string when that is empty.
QString joinLines(std::span<const QStringView> lines)
{
    qsizetype size = qsizetype(lines.size()) - 1;
    for (QStringView line : lines)
        size += line.size();
    if (size <= 0)
        return QString();
    QString joined;
    joined.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.append(u'\n');
        joined.append(lines[i]);
    }
    return joined;
}

bool isPhoneObject(QStringView value)
{
    return value.startsWith(u'{') && value.endsWith(u'}') && value.contains(u"\"num\"");
}

// The value of a quoted name ("num", "ext" or "cc3l" with its quotes) in a phone object's
// text: the first place where the quoted name is followed by optional spaces, a colon,
// optional spaces and a quoted value of at least one character; "" when there is none.
QString phonePart(QStringView json, QStringView quotedName)
{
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
    NoteReader(const ImportContext& ctx, LastPassFileState& file, const ItemRecord& item, SortOrderCounter& order,
               qint64 now, bool typed)
        : ctx_(ctx),
          keys_(file.keys[item.itemType]),
          itemType_(item.itemType),
          fields_(file.fields),
          order_(order),
          now_(now),
          typed_(typed),
          pending_(file.lines.pending),
          blanks_(file.lines.blanks),
          remark_(file.lines.remark)
    {
        pending_.clear();
        blanks_.clear();
        remark_.clear();
    }

    void read(QStringView extra)
    {
        for (QStringView line : qTokenize(extra, u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (notes_)
                remark_.push_back(line);
            else
                takeLine(line);
        }
        flush();
    }

    QString remark() const
    {
        size_t first = 0;
        size_t last = remark_.size();
        while (first < last && remark_[first].trimmed().isEmpty())
            ++first;
        while (last > first && remark_[last - 1].trimmed().isEmpty())
            --last;
        return joinLines(std::span<const QStringView>(remark_).subspan(first, last - first));
    }

private:
    void takeLine(QStringView line)
    {
        const QStringView trimmed = line.trimmed();
        if (pem_) {
            pending_.push_back(line);
            if (trimmed.contains(u"-----END"))
                pem_ = false;
            return;
        }
        if (trimmed.isEmpty()) {
            if (open_ && typed_)
                blanks_.push_back(line);
            else
                remark_.push_back(line);
            return;
        }
        if (line.startsWith(u"NoteType:") || line.startsWith(u"Language:"))
            return;
        const qsizetype colon = line.indexOf(u':');
        const QStringView key = colon > 0 ? line.left(colon).trimmed() : QStringView();
        if (!key.isEmpty()) {
            flush();
            const QStringView value = line.mid(colon + 1).trimmed();
            if (typed_ && key == u"Notes") {
                notes_ = true;
                if (!value.isEmpty())
                    remark_.push_back(value);
                return;
            }
            key_ = key;
            pending_.assign(1, value);
            open_ = true;
            startsBlock(value);
            return;
        }
        if (open_ && typed_) {
            pending_.insert(pending_.end(), blanks_.begin(), blanks_.end());
            pending_.push_back(line);
            blanks_.clear();
            startsBlock(trimmed);
            return;
        }
        remark_.push_back(line);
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
        remark_.insert(remark_.end(), blanks_.begin(), blanks_.end());
        blanks_.clear();
        // A key whose value opened on the next line starts with an empty first line.
        auto first = pending_.begin();
        while (first != pending_.end() && first->trimmed().isEmpty())
            ++first;
        QString joined;
        QStringView value;
        if (pending_.end() - first == 1)
            value = *first;
        else
            value = joined = joinLines(std::span<const QStringView>(first, pending_.end()));
        pending_.clear();
        if (value.isEmpty())
            return;
        // The same keys come back in note after note: typed once per file, and the field
        // names share the one text.
        auto known = keys_.find(key_);
        if (known == keys_.end()) {
            QString name = key_.toString();
            NoteKey key;
            key.type = noteKeyType(name, itemType_);
            key.phone = containsAny(name.toLower(), {u"phone", u"mobile", u"fax"});
            known = keys_.emplace(std::move(name), std::move(key)).first;
        }
        if (known->second.phone && isPhoneObject(value)) {
            addPhone(known->first, known->second, value);
            return;
        }
        add(known->first, known->second.type.typeFor(value), joined.isNull() ? value.toString() : std::move(joined));
    }

    void addPhone(const QString& name, NoteKey& key, QStringView value)
    {
        QString unescaped;
        if (value.contains(u"\\\"")) {
            unescaped = value.toString();
            unescaped.replace(u"\\\""_s, u"\""_s);
            value = unescaped;
        }
        QString number = phonePart(value, u"\"num\"");
        QString extension = phonePart(value, u"\"ext\"");
        QString country = phonePart(value, u"\"cc3l\"");
        if (!number.isEmpty())
            add(name, u"PHONE"_s, std::move(number));
        if (!extension.isEmpty()) {
            if (key.extensionName.isNull())
                key.extensionName = name + u" Extension"_s;
            add(key.extensionName, u"TEXT"_s, std::move(extension));
        }
        if (!country.isEmpty()) {
            if (key.countryName.isNull())
                key.countryName = name + u" Country Code"_s;
            add(key.countryName, u"TEXT"_s, std::move(country));
        }
    }

    void add(const QString& name, const QString& type, QString value)
    {
        fields_.push_back(importedField(ctx_, name, type, std::move(value), order_.nextSortOrder(), now_));
    }

    const ImportContext& ctx_;
    TextMap<NoteKey>& keys_;
    const QString& itemType_;
    std::vector<FieldRecord>& fields_;
    SortOrderCounter& order_;
    qint64 now_;
    bool typed_;
    QStringView key_;
    std::vector<QStringView>& pending_;
    std::vector<QStringView>& blanks_;
    std::vector<QStringView>& remark_;
    bool open_ = false;
    bool pem_ = false;
    bool notes_ = false;
};

std::optional<ItemRecord> convertLastPassRecord(const CsvRecordView& cells, const ImportContext& ctx,
                                                LastPassFileState& file)
{
    const QStringView name = cells[Column::name];
    if (name.isEmpty())
        return std::nullopt;
    const QStringView url = cells[Column::url];
    const QStringView extra = cells[Column::extra];
    const QStringView grouping = cells[Column::grouping];

    const qint64 now = ctx.now();
    SortOrderCounter order;
    ItemRecord item = importedItem(ctx, now, 0);
    item.name = name.toString();
    item.isFavorite = cells[Column::fav] == u"1" ? 1 : 0;
    if (!grouping.isEmpty())
        item.tags = file.tags.tagsOf(grouping, ctx, now);
    const bool secureNote = url == kSecureNoteUrl;
    const QStringView noteType = secureNote ? noteTypeName(extra) : QStringView();
    item.itemType = itemTypeOfNote(noteType);
    const auto add = [&](QStringView value, const QString& label, const QString& type) {
        if (!value.isEmpty())
            file.fields.push_back(importedField(ctx, label, type, value.toString(), order.nextSortOrder(), now));
    };
    add(cells[Column::username], u"用户名"_s, u"USERNAME"_s);
    add(cells[Column::password], u"密码"_s, u"PASSWORD"_s);
    add(cells[Column::totp], u"一次性口令"_s, u"TOTP"_s);
    if (!secureNote)
        add(url, u"网址"_s, u"URL"_s);
    if (!extra.isEmpty()) {
        NoteReader reader(ctx, file, item, order, now, !noteType.isEmpty());
        reader.read(extra);
        item.remark = reader.remark();
    }
    if (!file.fields.empty()) {
        item.fields = QList<FieldRecord>(std::make_move_iterator(file.fields.begin()),
                                         std::make_move_iterator(file.fields.end()));
        file.fields.clear();
    }
    return item;
}

}  // namespace

QString lastPassItemType(QStringView url, QStringView extra)
{
    return url == kSecureNoteUrl ? itemTypeOfNote(noteTypeName(extra)) : u"LOGIN"_s;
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
        const CsvTable rows = readCsvTable(text);
        importDiagnostic(u"解析后的 CSV 记录数: "_s + QString::number(rows.size()));
        LastPassFileState file;
        convertCsvRecords(
            rows, u"CSV"_s, kColumns,
            [&ctx, &file](const CsvRecordView& cells) { return convertLastPassRecord(cells, ctx, file); }, result);
    } catch (const ImportError& e) {
        result = {};
        result.error = e.text();
    }
    return result;
}

}  // namespace tamsora
