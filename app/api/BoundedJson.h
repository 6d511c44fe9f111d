#pragma once
// Reading JSON from outside without trusting its shape: a nesting limit checked before any
// tree is built (every later walk over the tree, its copies and its text form, recurses once
// per level), and the cut applied to the texts a service writes for people.

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tamsora {

// Deeper replies are bad responses: no reply of the service nests more than a few levels.
inline constexpr int kMaxJsonDepth = 64;
// A service message is cut to this many characters before it is shown or logged.
inline constexpr int kMaxServiceMessageLength = 200;

// How deep arrays and objects nest in `bytes` (0 for a scalar), counted in one pass without
// building anything; strings are skipped with their escapes. Stops counting once `limit` is
// passed, so the answer is at most limit + 1.
int jsonNestingDepth(QByteArrayView bytes, int limit = kMaxJsonDepth);

enum class JsonReadFailure { notJson, tooDeep };

struct BoundedJson {
    std::optional<nlohmann::ordered_json> value;
    std::optional<JsonReadFailure> failure;
};

// Parses `bytes` when they nest at most `maxDepth` levels. A text of kSplitParseJsonBytes or
// more goes through parseSplitAtLargestArray first.
BoundedJson parseBoundedJson(QByteArrayView bytes, int maxDepth = kMaxJsonDepth);

// Texts this large are worth parsing on several cores.
inline constexpr qsizetype kSplitParseJsonBytes = qsizetype(1) << 20;

// A JSON object whose largest array member (a large vault's item list) has its elements
// parsed on worker threads, and the rest of the object once with that array left empty.
// Nothing where the text is not such an object, where any piece fails, or where the object
// names a member twice: one plain parse then decides, so that the tree and every failure stay
// those of a plain parse. Checks no depth.
std::optional<nlohmann::ordered_json> parseSplitAtLargestArray(QByteArrayView bytes);

// `text` cut to kMaxServiceMessageLength characters (never inside a surrogate pair), with
// "…" after a cut.
QString cutServiceMessage(const QString& text);

// Cuts the texts of a reply envelope that reach people and the log: "message", a text
// "detail", and the "msg" of each entry of a list "detail".
void cutServiceMessages(nlohmann::ordered_json& reply);

}  // namespace tamsora
