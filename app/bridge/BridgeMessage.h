#pragma once
// The messages of the browser-extension bridge: what the extension sends and what it gets
// back, both as JSON objects {"id", "type", "data", "timestamp"} (in that order when
// written). "type" is the name of an HttpMessageType member.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace tamsora {

// In index order; the wire form is the member name.
enum class HttpMessageType {
    vaultListRequest,
    vaultListResponse,
    vaultLoginRequest,
    vaultLoginResponse,
    passwordItemsRequest,
    passwordItemsResponse,
    createPasswordItemRequest,
    createPasswordItemResponse,
    updatePasswordItemRequest,
    updatePasswordItemResponse,
    error,
    ping,
    pong,
};

QString messageTypeName(HttpMessageType type);

struct BridgeMessage {
    std::optional<QString> id;  // the caller's request id; replies echo it
    HttpMessageType type = HttpMessageType::error;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    qint64 timestamp = 0;  // milliseconds since 1970
};

// A request whose values have the wrong JSON types. The whole request fails with its text.
class BridgeRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a message. "id" must be a text, "data" an object and "timestamp" an integer, each
// absent or null being none, {} or 0; anything else raises BridgeRequestError. A missing or
// unknown "type" reads as `error`.
BridgeMessage parseBridgeMessage(const nlohmann::ordered_json& object);
nlohmann::ordered_json bridgeMessageToJson(const BridgeMessage& message);
// The same, taking the data over instead of copying it (a reply can be large).
nlohmann::ordered_json bridgeMessageToJson(BridgeMessage&& message);

// A request value by key: none when absent or null; BridgeRequestError when it has another
// JSON type than the one asked for.
std::optional<QString> requestText(const nlohmann::ordered_json& data, const char* key);
std::optional<qint64> requestInteger(const nlohmann::ordered_json& data, const char* key);

}  // namespace tamsora
