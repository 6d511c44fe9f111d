#include "api/BoundedJson.h"

namespace tamsora {

using nlohmann::ordered_json;

int jsonNestingDepth(QByteArrayView bytes, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            // Unbalanced closers make the text invalid; the parser says so.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

BoundedJson parseBoundedJson(QByteArrayView bytes, int maxDepth)
{
    BoundedJson out;
    if (jsonNestingDepth(bytes, maxDepth) > maxDepth) {
        out.failure = JsonReadFailure::tooDeep;
        return out;
    }
    auto parsed = ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded())
        out.failure = JsonReadFailure::notJson;
    else
        out.value = std::move(parsed);
    return out;
}

QString cutServiceMessage(const QString& text)
{
    if (text.size() <= kMaxServiceMessageLength)
        return text;
    qsizetype keep = kMaxServiceMessageLength;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

namespace {

void cutText(ordered_json& value)
{
    if (!value.is_string())
        return;
    const auto& text = value.get_ref<const std::string&>();
    // A UTF-8 text of at most this many bytes has at most as many characters.
    if (text.size() <= size_t(kMaxServiceMessageLength))
        return;
    value = cutServiceMessage(QString::fromStdString(text)).toStdString();
}

}  // namespace

void cutServiceMessages(ordered_json& reply)
{
    if (!reply.is_object())
        return;
    if (auto it = reply.find("message"); it != reply.end())
        cutText(*it);
    if (auto it = reply.find("detail"); it != reply.end()) {
        cutText(*it);
        if (it->is_array())
            for (ordered_json& entry : *it)
                if (entry.is_object())
                    if (auto msg = entry.find("msg"); msg != entry.end())
                        cutText(*msg);
    }
}

}  // namespace tamsora
