#pragma once
// What the generated catalogue tells about each record: its fields in declaration order with
// wire key, kind, presence and builder default. Tests and diagnostics walk it; the records
// themselves do not need it.

#include <QLatin1StringView>

#include <span>

namespace tamsora {

class ValueSerializer;

enum class FieldKind { integer, text, boolean, dateTime, list, map, record, anyOf };
enum class FieldPresence { required, optional, nullable };

struct FieldInfo {
    QLatin1StringView name;  // lower camel case
    QLatin1StringView key;  // JSON key; empty for the bare any-of record
    FieldKind kind;
    QLatin1StringView typeText;  // declared type: "int", "BuiltList<TagOut>", "PasswordItemOut"
    QLatin1StringView elementType;  // list element or nested record type; else empty
    FieldPresence presence;
    QLatin1StringView defaultJson;  // builder default as JSON text; empty when none
};

struct RecordInfo {
    QLatin1StringView wireName;
    std::span<const FieldInfo> fields;
    const ValueSerializer* serializer;
    bool bareValue;  // written as one JSON value, not an object
};

// Every record, in the order of registration (code-point order of the wire names).
std::span<const RecordInfo> recordCatalog();
const RecordInfo* recordInfo(QLatin1StringView wireName);

}  // namespace tamsora
