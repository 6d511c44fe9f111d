#include "api/records/RecordJson.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tamsora {

using namespace Qt::StringLiterals;

QString jsonKindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return u"null"_s;
    case Json::value_t::object:
        return u"object"_s;
    case Json::value_t::array:
        return u"array"_s;
    case Json::value_t::string:
        return u"string"_s;
    case Json::value_t::boolean:
        return u"boolean"_s;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return u"integer"_s;
    case Json::value_t::number_float:
        return u"number with a fraction or exponent"_s;
    case Json::value_t::binary:
        return u"binary"_s;
    case Json::value_t::discarded:
        break;
    }
    return u"discarded value"_s;
}

bool isValidUtf8(const char* data, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        quint32 cp;
        if (c >= 0xc2 && c <= 0xdf) {
            n = 1;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (size - i <= n)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n + 1;
    }
    return true;
}

QString textFromUtf8(const std::string& utf8)
{
    const char* p = utf8.data();
    const size_t n = utf8.size();
    size_t i = 0;
    while (i + 8 <= n) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == n)
        return QString::fromLatin1(p, qsizetype(n));
    if (!isValidUtf8(p + i, n - i))
        throw JsonTypeError(u"a text is not valid UTF-8"_s);
    return QString::fromUtf8(p, qsizetype(n));
}

std::string textToUtf8(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    std::string out;
    out.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (u[i] >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            return std::string(utf8.constData(), size_t(utf8.size()));
        }
        out[size_t(i)] = char(u[i]);
    }
    return out;
}

qint64 readIntegerValue(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > quint64(std::numeric_limits<qint64>::max()))
                throw JsonTypeError(u"an integer does not fit in 64 bits"_s);
            return qint64(u);
        }
        return qint64(value.get<std::int64_t>());
    }
    throw JsonTypeError(u"expected a JSON integer, got "_s + jsonKindName(value));
}

QString readTextValue(const Json& value)
{
    if (const auto* s = value.get_ptr<const Json::string_t*>())
        return textFromUtf8(*s);
    throw JsonTypeError(u"expected a JSON string, got "_s + jsonKindName(value));
}

bool readBoolValue(const Json& value)
{
    if (const auto* b = value.get_ptr<const Json::boolean_t*>())
        return *b;
    throw JsonTypeError(u"expected true or false, got "_s + jsonKindName(value));
}

DateTime readDateTimeValue(const Json& value)
{
    const QString text = readTextValue(value);
    const auto parsed = DateTime::parseIso8601(text);
    if (!parsed)
        throw DateFormatError(u"not an ISO 8601 date-time text"_s);
    return parsed->toUtc();
}

Date readDateValue(const Json& value)
{
    const QString text = readTextValue(value);
    const auto parsed = Date::parse(text);
    if (!parsed)
        throw DateFormatError(u"not an ISO 8601 date text"_s);
    return *parsed;
}

namespace {

void checkFreeJson(const Json& value, int depth)
{
    // The parser bounds nesting by the text; values built in code are bounded here too.
    if (depth > 512)
        throw JsonTypeError(u"a JSON value is nested too deeply"_s);
    switch (value.type()) {
    case Json::value_t::string: {
        const auto& s = *value.get_ptr<const Json::string_t*>();
        if (!isValidUtf8(s.data(), s.size()))
            throw JsonTypeError(u"a text is not valid UTF-8"_s);
        break;
    }
    case Json::value_t::object:
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!isValidUtf8(it.key().data(), it.key().size()))
                throw JsonTypeError(u"a key is not valid UTF-8"_s);
            checkFreeJson(it.value(), depth + 1);
        }
        break;
    case Json::value_t::array:
        for (const auto& e : value)
            checkFreeJson(e, depth + 1);
        break;
    case Json::value_t::binary:
    case Json::value_t::discarded:
        throw JsonTypeError(u"expected a JSON value, got "_s + jsonKindName(value));
    default:
        break;
    }
}

template <class F>
auto wrapped(const char16_t* typeText, F&& read)
{
    try {
        return read();
    } catch (const RecordError& e) {
        throw DeserializationError::wrapping(QString::fromUtf16(typeText), e.text());
    }
}

}  // namespace

Json readFreeJsonValue(const Json& value)
{
    checkFreeJson(value, 0);
    return value;
}

qint64 readIntegerField(const Json& value)
{
    return wrapped(u"int", [&] { return readIntegerValue(value); });
}

QString readTextField(const Json& value)
{
    return wrapped(u"String", [&] { return readTextValue(value); });
}

bool readBoolField(const Json& value)
{
    return wrapped(u"bool", [&] { return readBoolValue(value); });
}

DateTime readDateTimeField(const Json& value)
{
    return wrapped(u"DateTime", [&] { return readDateTimeValue(value); });
}

Json writeDateTimeValue(const DateTime& v)
{
    if (!v.isUtc())
        throw SerializationError(RecordArgumentError(u"dateTime"_s, u"Must be in utc for serialization."_s).text());
    return writeTextValue(v.toIso8601());
}

Json writeDateValue(const Date& v) { return writeTextValue(v.toString()); }

namespace {

std::vector<AnyOf::Held> matchingAlternatives(const Json& value, const std::vector<FullType>& types)
{
    std::vector<AnyOf::Held> held;
    for (size_t i = 0; i < types.size(); ++i) {
        const QString& root = types[i].root;
        try {
            if (root == u"String")
                held.emplace_back(int(i), readTextValue(value));
            else if (root == u"int")
                held.emplace_back(int(i), readIntegerValue(value));
        } catch (const RecordError&) {
            // An alternative that does not read is skipped.
        }
    }
    return held;
}

}  // namespace

AnyOf readAnyOfValue(const Json& value, const std::vector<FullType>& types, const FullType& declared)
{
    if (types.empty())
        throw RecordArgumentError(u"specifiedType"_s, u"Provide possible types in parameters"_s);
    auto held = matchingAlternatives(value, types);
    if (held.empty())
        throw JsonTypeError(u"failed to deserialize to any of the provided types: "_s + declared.text());
    return AnyOf(types, std::move(held));
}

AnyOf readOneOfValue(const Json& value, const std::vector<FullType>& types, const FullType& declared)
{
    if (types.empty())
        throw RecordArgumentError(u"specifiedType"_s, u"Provide possible types in parameters"_s);
    auto held = matchingAlternatives(value, types);
    if (held.empty())
        throw JsonTypeError(u"failed to deserialize to any of the provided types: "_s + declared.text());
    if (held.size() > 1) {
        QString names;
        for (const auto& [pos, v] : held)
            names += (names.isEmpty() ? QString() : u", "_s) + types[size_t(pos)].text();
        throw JsonTypeError(u"more than one match found: "_s + names);
    }
    return AnyOf(types, std::move(held));
}

Json writeAnyOfValue(const AnyOf& value)
{
    if (value.values().empty())
        throw SerializationError(u"an any-of value holds no value"_s);
    const auto& [pos, v] = value.values().front();
    if (std::holds_alternative<QString>(v))
        return writeTextValue(std::get<QString>(v));
    return writeIntegerValue(std::get<qint64>(v));
}

quint32 jsonHash(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return 0x2d3;
    case Json::value_t::boolean:
        return hashOf(value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        // Numbers that compare equal hash equally, whatever their JSON kind.
        double d = value.get<double>();
        if (d == 0)
            d = 0;
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return hashOf(qint64(bits));
    }
    case Json::value_t::string:
        return static_cast<quint32>(qHash(QByteArrayView(value.get_ref<const Json::string_t&>()), 0)) & kHashMask;
    case Json::value_t::array: {
        quint32 h = 1;
        for (const auto& e : value)
            h = hashCombine(h, jsonHash(e));
        return hashFinish(h);
    }
    case Json::value_t::object: {
        quint32 h = 2;
        for (auto it = value.begin(); it != value.end(); ++it) {
            h = hashCombine(h, static_cast<quint32>(qHash(QByteArrayView(it.key()), 0)) & kHashMask);
            h = hashCombine(h, jsonHash(it.value()));
        }
        return hashFinish(h);
    }
    default:
        return 3;
    }
}

QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void throwNotAnObject(const QString& recordName, const Json& value)
{
    throw JsonTypeError(u"expected a JSON object for '"_s + recordName + u"', got "_s + jsonKindName(value));
}

BuiltMap readMapField(const ApiJsonSerializers& registry, const Json& value, int collectionId, const char16_t* typeText)
{
    return wrapped(typeText, [&] {
        registry.requireCollectionFactory(collectionId);
        if (!value.is_object())
            throw JsonTypeError(u"expected a JSON object, got "_s + jsonKindName(value));
        std::vector<BuiltMap::Entry> entries;
        entries.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(textFromUtf8(it.key()), readFreeJsonValue(it.value()));
        return BuiltMap(std::move(entries));
    });
}

Json writeMapValue(const BuiltMap& map)
{
    Json object = Json::object();
    auto& members = *object.get_ptr<Json::object_t*>();
    members.reserve(size_t(map.size()));
    for (const auto& [key, value] : map)
        members.emplace(textToUtf8(key), Json(value));
    return object;
}

}  // namespace tamsora
