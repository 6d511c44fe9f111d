/*
 * Converts between the extension's JSON objects and BridgeMessage. The envelope's id and timestamp
 * go through the same typed readers that are offered for request data, where absent and null count
 * alike and a wrong type throws through wrongType. Only "type" is lenient: a value that is no text
 * also reads as `error`.
 */
#include "bridge/BridgeMessage.h"

#include <array>

namespace tamsora {

namespace {

using json = nlohmann::ordered_json;

// Indexed by the enum's value in both directions, so the order must match HttpMessageType: `error`
// is 10 and kTypeNames[10] is "error". A member added to one must be added to the other at the
// same place.
constexpr std::array<const char*, 13> kTypeNames = {
    "vaultListRequest",
    "vaultListResponse",
    "vaultLoginRequest",
    "vaultLoginResponse",
    "passwordItemsRequest",
    "passwordItemsResponse",
    "createPasswordItemRequest",
    "createPasswordItemResponse",
    "updatePasswordItemRequest",
    "updatePasswordItemResponse",
    "error",
    "ping",
    "pong",
};

// The value under `key`, or null when it is absent or null.
const json* presentValue(const json& object, const char* key)
{
    // On a value that is no object, find gives end(), so the result is null rather than an
    // exception. The returned pointer points into `object` and lasts only as long as it stays
    // unchanged.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw BridgeRequestError(std::string("字段 ") + key + " 应为" + expected);
}

}  // namespace

QString messageTypeName(HttpMessageType type) { return QString::fromLatin1(kTypeNames.at(size_t(type))); }

std::optional<QString> requestText(const json& data, const char* key)
{
    const json* value = presentValue(data, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "文本");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> requestInteger(const json& data, const char* key)
{
    const json* value = presentValue(data, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_unsigned() && value->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value->get<quint64>());
    wrongType(key, "整数");
}

BridgeMessage parseBridgeMessage(const json& object)
{
    BridgeMessage message;
    message.id = requestText(object, "id");
    message.type = HttpMessageType::error;
    // The is_string test must come before get_ref, which would otherwise throw the JSON library's
    // own exception instead of falling back to `error`.
    if (const json* type = presentValue(object, "type"); type && type->is_string()) {
        const std::string& name = type->get_ref<const std::string&>();
        for (size_t i = 0; i < kTypeNames.size(); ++i) {
            if (name == kTypeNames[i]) {
                message.type = HttpMessageType(i);
                break;
            }
        }
    }
    if (const json* data = presentValue(object, "data")) {
        if (!data->is_object())
            wrongType("data", "对象");
        message.data = *data;
    }
    message.timestamp = requestInteger(object, "timestamp").value_or(0);
    return message;
}

json bridgeMessageToJson(const BridgeMessage& message)
{
    BridgeMessage copy = message;
    // `copy` is a named value, so without std::move this call would pick the const overload again
    // and recurse without end.
    return bridgeMessageToJson(std::move(copy));
}

json bridgeMessageToJson(BridgeMessage&& message)
{
    json out = json::object();
    // ordered_json writes keys in the order they are set here. A message without an id is written
    // with "id": null, not without the key.
    out["id"] = message.id ? json(message.id->toStdString()) : json(nullptr);
    out["type"] = messageTypeName(message.type).toStdString();
    out["data"] = std::move(message.data);
    out["timestamp"] = message.timestamp;
    return out;
}

}  // namespace tamsora
