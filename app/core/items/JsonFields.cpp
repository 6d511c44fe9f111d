#include "core/items/JsonFields.h"

#include "api/records/RecordErrors.h"
#include "api/records/RecordJson.h"

namespace tamsora::jsonfields {

namespace {

[[noreturn]] void missing(const QString& record, const char* key)
{
    throw JsonTypeError(record + QStringLiteral(" 缺少 \"") + QLatin1String(key) + QStringLiteral("\"（或为 null）"));
}

[[noreturn]] void mistyped(const QString& record, const char* key, const JsonTypeError& e)
{
    throw JsonTypeError(record + QStringLiteral(" 的 \"") + QLatin1String(key) + QStringLiteral("\" 类型不对: ")
                        + e.text());
}

}  // namespace

void requireObject(const Json& value, const QString& record)
{
    if (!value.is_object())
        throw JsonTypeError(record + QStringLiteral(" 不是 JSON 对象，而是 ") + jsonKindName(value));
}

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

qint64 requiredInteger(const Json& object, const char* key, const QString& record)
{
    const Json* value = member(object, key);
    if (!value)
        missing(record, key);
    try {
        return readIntegerValue(*value);
    } catch (const JsonTypeError& e) {
        mistyped(record, key, e);
    }
}

QString requiredText(const Json& object, const char* key, const QString& record)
{
    const Json* value = member(object, key);
    if (!value)
        missing(record, key);
    try {
        return readTextValue(*value);
    } catch (const JsonTypeError& e) {
        mistyped(record, key, e);
    }
}

std::optional<qint64> optionalInteger(const Json& object, const char* key, const QString& record)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    try {
        return readIntegerValue(*value);
    } catch (const JsonTypeError& e) {
        mistyped(record, key, e);
    }
}

Json integerOrNull(const std::optional<qint64>& value) { return value ? writeIntegerValue(*value) : Json(nullptr); }

}  // namespace tamsora::jsonfields
