#pragma once
// The JSON readers and writers of the record family's field values, used by the generated
// records. Reading is strict: an integer only from a JSON integer within 64 bits, a text only
// from a JSON string of valid UTF-8, a truth value only from true or false. Each failure of a
// value read through the registry is wrapped with the value's declared type, so a failure
// deep inside a reply names every level on its way out.

#include "api/ApiJsonSerializers.h"
#include "api/ParallelRuns.h"
#include "api/records/AnyOf.h"
#include "api/records/BuiltList.h"
#include "api/records/BuiltMap.h"
#include "api/records/Date.h"
#include "api/records/DateTime.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace tamsora {

using Json = nlohmann::ordered_json;

// Names of the JSON kinds, for failure texts ("string", "number with a fraction", ...).
QString jsonKindName(const Json& value);

// Strict UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF).
bool isValidUtf8(const char* data, size_t size);
// QString of a UTF-8 text; JsonTypeError for invalid UTF-8.
QString textFromUtf8(const std::string& utf8);
std::string textToUtf8(const QString& text);

// Bare value readers; each throws JsonTypeError (unwrapped).
qint64 readIntegerValue(const Json& value);
QString readTextValue(const Json& value);
bool readBoolValue(const Json& value);
DateTime readDateTimeValue(const Json& value);
Date readDateValue(const Json& value);
// A free JSON value kept as it is; its texts and keys must be valid UTF-8.
Json readFreeJsonValue(const Json& value);

// The same read through the registry under the declared type ("int", "String", "bool",
// "DateTime"): failures come out as "Deserializing to '<type>' failed due to: ...".
qint64 readIntegerField(const Json& value);
QString readTextField(const Json& value);
bool readBoolField(const Json& value);
DateTime readDateTimeField(const Json& value);

// Writers. A date-time not in UTC fails with SerializationError
// ("Invalid argument (dateTime): Must be in utc for serialization.").
inline Json writeIntegerValue(qint64 v) { return Json(static_cast<std::int64_t>(v)); }
inline Json writeTextValue(const QString& v) { return Json(textToUtf8(v)); }
inline Json writeBoolValue(bool v) { return Json(v); }
Json writeDateTimeValue(const DateTime& v);
Json writeDateValue(const Date& v);

// Any-of values: reading tries every declared alternative in order and keeps those that
// read; writing writes the first held value under its alternative.
AnyOf readAnyOfValue(const Json& value, const std::vector<FullType>& types, const FullType& declared);
// One-of values: exactly one alternative must read.
AnyOf readOneOfValue(const Json& value, const std::vector<FullType>& types, const FullType& declared);
Json writeAnyOfValue(const AnyOf& value);

// Hash and text of free JSON values (numbers hash by value, whatever their JSON kind).
quint32 jsonHash(const Json& value);
QString jsonText(const Json& value);

// A record read under its declared type: the value must be a JSON object (or, for a bare
// record, any JSON value), read by the record's own reader.
[[noreturn]] void throwNotAnObject(const QString& recordName, const Json& value);

// Reading a list under its declared type (collectionId names the field's list type in the
// generated catalogue): the registry must hold a builder factory for it, the value must be
// an array, and no element may be null. Wrapped once with the list type's text. A long list
// (a large vault's items) is read on several cores; its failure is the first element's that
// fails, as when read one by one.
template <class T, class ReadElement>
BuiltList<T> readListField(const ApiJsonSerializers& registry, const Json& value, int collectionId,
                           const char16_t* typeText, ReadElement&& readElement)
{
    try {
        registry.requireCollectionFactory(collectionId);
        if (!value.is_array())
            throw JsonTypeError(QStringLiteral("expected a JSON array, got ") + jsonKindName(value));
        const Json::array_t& array = value.get_ref<const Json::array_t&>();
        const size_t count = array.size();
        const size_t runs = parallelRunCount(count);
        std::vector<std::vector<T>> parts(runs);
        forEachRun(runs, [&](size_t run) {
            const size_t from = runStart(run, runs, count);
            const size_t to = runStart(run + 1, runs, count);
            std::vector<T>& out = parts[run];
            out.reserve(to - from);
            for (size_t i = from; i < to; ++i) {
                if (array[i].is_null())
                    throw JsonTypeError(QStringLiteral("a list element is null"));
                out.push_back(readElement(array[i]));
            }
        });
        if (runs == 1)
            return BuiltList<T>(std::move(parts.front()));
        std::vector<T> items;
        items.reserve(count);
        for (std::vector<T>& part : parts) {
            for (T& item : part)
                items.push_back(std::move(item));
            part = std::vector<T>();
        }
        return BuiltList<T>(std::move(items));
    } catch (const RecordError& e) {
        throw DeserializationError::wrapping(QString::fromUtf16(typeText), e.text());
    }
}

// Reading a map from text to free JSON values: every member becomes an entry, null values
// included.
BuiltMap readMapField(const ApiJsonSerializers& registry, const Json& value, int collectionId,
                      const char16_t* typeText);

template <class T, class WriteElement>
Json writeListValue(const BuiltList<T>& list, WriteElement&& writeElement)
{
    Json array = Json::array();
    auto& a = *array.get_ptr<Json::array_t*>();
    a.reserve(size_t(list.size()));
    for (const T& item : list)
        a.push_back(writeElement(item));
    return array;
}

Json writeMapValue(const BuiltMap& map);

}  // namespace tamsora
