#include "StandinBody.h"

#include <QStringDecoder>

#include <limits>

namespace tamsora::standin {

namespace {

bool contentTypeIs(const Request& request, const QByteArray& wanted)
{
    const QByteArray value = request.header("content-type");
    const QByteArray mediaType = value.split(';').value(0).trimmed();
    return mediaType.compare(wanted, Qt::CaseInsensitive) == 0;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

void ValidationErrors::add(Json loc, const QString& msg, const char* type)
{
    Json entry = Json::object();
    entry["loc"] = std::move(loc);
    entry["msg"] = u8(msg);
    entry["type"] = type;
    detail_.push_back(std::move(entry));
}

Reply ValidationErrors::reply() const
{
    Json body = Json::object();
    body["detail"] = detail_;
    return Reply::json(422, body);
}

std::optional<Json> parseJsonBody(const Request& request, ValidationErrors& errors)
{
    if (!contentTypeIs(request, "application/json")) {
        errors.add(Json::array({"body"}), QStringLiteral("请求体应为 JSON 对象"), "model_attributes_type");
        return std::nullopt;
    }
    Json parsed = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        errors.add(Json::array({"body", 0}), QStringLiteral("JSON 格式错误"), "json_invalid");
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        errors.add(Json::array({"body"}), QStringLiteral("请求体应为 JSON 对象"), "model_attributes_type");
        return std::nullopt;
    }
    return parsed;
}

std::optional<Json> parseFormBody(const Request& request, ValidationErrors& errors)
{
    if (!contentTypeIs(request, "application/x-www-form-urlencoded")) {
        errors.add(Json::array({"body"}), QStringLiteral("请求体应为表单"), "model_attributes_type");
        return std::nullopt;
    }
    Json form = Json::object();
    const QList<QByteArray> pairs = request.body.split('&');
    for (const QByteArray& pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        auto keyText = strictUtf8(QByteArray::fromPercentEncoding(key));
        auto valueText = strictUtf8(QByteArray::fromPercentEncoding(value));
        if (!keyText || !valueText) {
            errors.add(Json::array({"body"}), QStringLiteral("表单不是有效的 UTF-8"), "value_error");
            return std::nullopt;
        }
        form[u8(*keyText)] = u8(*valueText);
    }
    return form;
}

std::optional<qint64> pathInteger(const QString& segment, const char* name, ValidationErrors& errors)
{
    // toLongLong alone would accept blanks and a sign; an id in a path is plain digits.
    bool digitsOnly = !segment.isEmpty();
    for (QChar c : segment)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    bool ok = false;
    const qint64 value = digitsOnly ? segment.toLongLong(&ok, 10) : 0;
    if (!ok) {
        errors.add(Json::array({"path", name}), QStringLiteral("应为整数"), "int_parsing");
        return std::nullopt;
    }
    return value;
}

BodyReader::BodyReader(const Json& object, Json where, ValidationErrors& errors, const RsaKey& openKey)
    : object_(object), where_(std::move(where)), errors_(errors), openKey_(openKey)
{}

Json BodyReader::loc(const char* key) const
{
    Json out = where_;
    out.push_back(key);
    return out;
}

Json BodyReader::elementWhere(const char* key, size_t index) const
{
    Json out = loc(key);
    out.push_back(index);
    return out;
}

const Json* BodyReader::member(const char* key, bool required)
{
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) {
        if (required)
            errors_.add(loc(key), QStringLiteral("缺少必填字段"), "missing");
        return nullptr;
    }
    return &*it;
}

const Json* BodyReader::textMember(const char* key)
{
    const Json* value = member(key, true);
    if (value && !value->is_string()) {
        errors_.add(loc(key), QStringLiteral("应为文本"), "string_type");
        return nullptr;
    }
    return value;
}

QString BodyReader::text(const char* key)
{
    const Json* value = textMember(key);
    return value ? qs(value->get<std::string>()) : QString();
}

QString BodyReader::sealedText(const char* key)
{
    const Json* value = textMember(key);
    if (!value)
        return {};
    QString why;
    auto opened = tryOpenEnvelope(qs(value->get<std::string>()), openKey_, &why);
    if (!opened) {
        // The reason names the failed step only; it never carries the value.
        errors_.add(loc(key), QStringLiteral("无法解密: ") + why, "value_error");
        return {};
    }
    return *opened;
}

qint64 BodyReader::integer(const char* key)
{
    const Json* value = member(key, true);
    if (!value)
        return 0;
    if (!value->is_number_integer()
        || (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))) {
        errors_.add(loc(key), QStringLiteral("应为整数"), "int_type");
        return 0;
    }
    return value->get<qint64>();
}

qint64 BodyReader::integerOr(const char* key, qint64 fallback)
{
    if (!member(key, false))
        return fallback;
    return integer(key);
}

bool BodyReader::boolean(const char* key)
{
    const Json* value = member(key, true);
    if (!value)
        return false;
    if (!value->is_boolean()) {
        errors_.add(loc(key), QStringLiteral("应为布尔值"), "bool_type");
        return false;
    }
    return value->get<bool>();
}

bool BodyReader::booleanOr(const char* key, bool fallback)
{
    if (!member(key, false))
        return fallback;
    return boolean(key);
}

QStringList BodyReader::textListOr(const char* key, const QStringList& fallback)
{
    const Json* value = member(key, false);
    if (!value)
        return fallback;
    if (!value->is_array()) {
        errors_.add(loc(key), QStringLiteral("应为列表"), "list_type");
        return {};
    }
    QStringList out;
    for (size_t i = 0; i < value->size(); ++i) {
        const Json& element = (*value)[i];
        if (!element.is_string()) {
            errors_.add(elementWhere(key, i), QStringLiteral("应为文本"), "string_type");
            continue;
        }
        out << qs(element.get<std::string>());
    }
    return out;
}

std::vector<const Json*> BodyReader::objectList(const char* key)
{
    std::vector<const Json*> out;
    const Json* value = member(key, true);
    if (!value)
        return out;
    if (!value->is_array()) {
        errors_.add(loc(key), QStringLiteral("应为列表"), "list_type");
        return out;
    }
    for (size_t i = 0; i < value->size(); ++i) {
        const Json& element = (*value)[i];
        if (!element.is_object()) {
            errors_.add(elementWhere(key, i), QStringLiteral("应为对象"), "model_attributes_type");
            continue;
        }
        out.push_back(&element);
    }
    return out;
}

}  // namespace tamsora::standin
