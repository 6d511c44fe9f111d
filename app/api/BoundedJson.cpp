#include "api/BoundedJson.h"

#include "api/ParallelRuns.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tamsora {

using nlohmann::ordered_json;

namespace {

// Just past the closing quote of the string whose text starts at `from` (past its opening
// quote), or `size` when it is not closed. A quote ends the string when an even number of
// backslashes stands before it; the search for quotes runs at memchr's speed, which matters
// for replies that are mostly long sealed values.
qsizetype skipJsonString(const char* text, qsizetype from, qsizetype size)
{
    qsizetype i = from;
    while (i < size) {
        const void* found = std::memchr(text + i, '"', size_t(size - i));
        if (!found)
            return size;
        const qsizetype quote = static_cast<const char*>(found) - text;
        qsizetype slashes = 0;
        while (quote - slashes > from && text[quote - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return quote + 1;
        i = quote + 1;
    }
    return size;
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

int jsonNestingDepth(QByteArrayView bytes, int limit)
{
    const char* text = bytes.data();
    const qsizetype size = bytes.size();
    int depth = 0;
    int deepest = 0;
    for (qsizetype i = 0; i < size; ++i) {
        switch (text[i]) {
        case '"':
            i = skipJsonString(text, i + 1, size) - 1;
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

namespace {

// Where the largest array that is a member of the top-level object lies, and where each of
// its elements starts and ends (offsets into the text, the brackets not included).
struct ArraySplit {
    qsizetype open = -1;  // just after the '['
    qsizetype close = -1;  // at the ']'
    int member = -1;  // which member of the top-level object holds it
    int members = 0;  // how many members the top-level object has
    std::vector<std::pair<qsizetype, qsizetype>> elements;
};

// One pass like jsonNestingDepth's, which also counts the depth. Gives nothing for a text
// that is not an object, that nests deeper than `limit`, or whose shape is not plain enough
// to be sure of (an empty element, text after the end): the whole parse then reads it, and
// says what is wrong with it.
std::optional<ArraySplit> splitLargestMemberArray(QByteArrayView bytes, int limit)
{
    const char* text = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size && isJsonSpace(text[start]))
        ++start;
    if (start == size || text[start] != '{')
        return std::nullopt;

    ArraySplit best;
    ArraySplit current;
    int depth = 0;
    int member = 0;
    bool hasMembers = false;
    qsizetype elementStart = -1;
    for (qsizetype i = start; i < size; ++i) {
        const char c = text[i];
        switch (c) {
        case '"':
            // Every member begins with its name.
            if (depth == 1)
                hasMembers = true;
            i = skipJsonString(text, i + 1, size) - 1;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return std::nullopt;
            if (depth == 2 && c == '[') {
                current = ArraySplit();
                current.open = i + 1;
                current.member = member;
                elementStart = i + 1;
            }
            break;
        case ']':
        case '}':
            if (depth == 2 && c == ']' && current.open >= 0) {
                current.close = i;
                current.elements.emplace_back(elementStart, i);
                if (current.close - current.open > best.close - best.open)
                    best = std::move(current);
                current = ArraySplit();
            }
            if (--depth == 0) {
                for (qsizetype rest = i + 1; rest < size; ++rest)
                    if (!isJsonSpace(text[rest]))
                        return std::nullopt;
                if (best.open < 0)
                    return std::nullopt;
                best.members = hasMembers ? member + 1 : 0;
                // "[]" has no element, and "[1,]" or "[,1]" an empty one: the whole parse
                // judges those.
                for (auto& [from, to] : best.elements) {
                    while (from < to && isJsonSpace(text[from]))
                        ++from;
                    if (from == to)
                        return std::nullopt;
                }
                return best;
            }
            break;
        case ',':
            if (depth == 1) {
                ++member;
            } else if (depth == 2 && current.open >= 0) {
                current.elements.emplace_back(elementStart, i);
                elementStart = i + 1;
            }
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

// The split parse of a text whose split was found.
std::optional<ordered_json> parseSplit(QByteArrayView bytes, const ArraySplit& split)
{
    if (split.elements.size() < 2)
        return std::nullopt;
    const char* text = bytes.data();

    std::string frame;
    frame.reserve(size_t(split.open + (bytes.size() - split.close)));
    frame.append(text, size_t(split.open));
    frame.append(text + split.close, size_t(bytes.size() - split.close));
    ordered_json outer = ordered_json::parse(frame, nullptr, false);
    if (outer.is_discarded() || !outer.is_object() || int(outer.size()) != split.members)
        return std::nullopt;
    auto slot = std::next(outer.begin(), split.member);
    if (!slot->is_array() || !slot->empty())
        return std::nullopt;

    const size_t count = split.elements.size();
    const size_t runs = std::max<size_t>(2, parallelRunCount(count));
    std::vector<std::vector<ordered_json>> parsed(runs);
    std::atomic<bool> failed = false;
    forEachRun(runs, [&](size_t run) {
        const size_t to = runStart(run + 1, runs, count);
        std::vector<ordered_json>& out = parsed[run];
        out.reserve(to - runStart(run, runs, count));
        for (size_t e = runStart(run, runs, count); e < to && !failed.load(std::memory_order_relaxed); ++e) {
            const auto [begin, end] = split.elements[e];
            ordered_json element = ordered_json::parse(text + begin, text + end, nullptr, false);
            if (element.is_discarded()) {
                failed = true;
                return;
            }
            out.push_back(std::move(element));
        }
    });
    if (failed)
        return std::nullopt;
    ordered_json::array_t& array = slot->get_ref<ordered_json::array_t&>();
    array.reserve(count);
    for (std::vector<ordered_json>& run : parsed)
        for (ordered_json& element : run)
            array.push_back(std::move(element));
    return outer;
}

}  // namespace

std::optional<ordered_json> parseSplitAtLargestArray(QByteArrayView bytes)
{
    const std::optional<ArraySplit> split = splitLargestMemberArray(bytes, std::numeric_limits<int>::max());
    return split ? parseSplit(bytes, *split) : std::nullopt;
}

BoundedJson parseBoundedJson(QByteArrayView bytes, int maxDepth)
{
    BoundedJson out;
    // A large vault's item list is one long array: its items are parsed on several cores,
    // and the one pass that finds them also counts the depth.
    if (bytes.size() >= kSplitParseJsonBytes) {
        if (const std::optional<ArraySplit> split = splitLargestMemberArray(bytes, maxDepth)) {
            if (std::optional<ordered_json> value = parseSplit(bytes, *split)) {
                out.value = std::move(value);
                return out;
            }
        }
    }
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
