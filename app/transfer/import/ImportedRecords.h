#pragma once
// What the four importers share when they build records: the tag colours, the clock, the
// date rule, the running sort order, the record forms, the reading of the file itself and
// the importers' diagnostic lines.

#include "core/items/ItemRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tamsora {

// The eight colours of imported tags, in palette order.
struct TagPalette {
    static const std::array<QString, 8>& colors();
};

// The palette colour of a tag name: FNV-1a over the name's UTF-16 code units, so the same
// name gets the same colour in every run (qHash is seeded per process).
QString tagColorFor(const QString& name);

// Whole milliseconds since 1970 of an ISO-8601 date-time text (local time without a zone
// designator), any fraction dropped towards the past; nothing for any other value.
std::optional<qint64> parseIsoDateMillis(const nlohmann::json& value);

// The sort orders of one item's fields: 0, 1, 2 ... in the order asked for.
class SortOrderCounter {
public:
    qint64 nextSortOrder() { return next_++; }
    qint64 peek() const { return next_; }

private:
    qint64 next_ = 0;
};

// What every conversion of one import run needs: the vault id it stamps on each record and
// the clock, whole milliseconds since 1970 (injectable for tests).
struct ImportContext {
    qint64 vaultId = 0;
    std::function<qint64()> clock;
    qint64 now() const;
};

// The record forms: no ids, the context's vault id, is_encrypted from SensitiveFieldTypes.
FieldRecord importedField(const ImportContext& ctx, const QString& name, const QString& type, QString value,
                          qint64 sortOrder, qint64 now);
TagRecord importedTag(const ImportContext& ctx, const QString& name, qint64 now);
// `fieldRoom`: the fields the item is expected to get, reserved up front (0: none).
ItemRecord importedItem(const ImportContext& ctx, qint64 now, qsizetype fieldRoom = 8);

// True when the text contains one of the words (case-sensitive).
bool containsAny(QStringView text, std::initializer_list<QStringView> words);

// The name a record gets when the file gives it none.
QString unnamedItemName();

// A field whose label names a number or date that must be sealed: a card number, a card's
// security code, an identity document's number or an expiry date. `itemType` lets a bare
// "Number" of a card or document item count as that item's number. Nothing otherwise.
std::optional<QString> sealedTypeForLabel(const QString& label, const QString& itemType);
// The same for a label already trimmed and in lower case.
std::optional<QString> sealedTypeForLowerLabel(QStringView label, const QString& itemType);

// A whole import file refused, with the text shown to the user.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Import files larger than this are refused before they are read, and no archive entry is
// read past it.
inline constexpr qint64 kMaxImportBytes = 50LL * 1024 * 1024;

// The bytes of the file at `path`, refused over kMaxImportBytes. Raises ImportError.
QByteArray readImportFile(const QString& path);

// The bytes with a leading UTF-8 byte-order mark removed; raises ImportError when they are
// not well-formed UTF-8.
QByteArray importUtf8(const QByteArray& bytes);
// The same, as text.
QString importText(const QByteArray& bytes);

// Parses JSON text whose nesting stays within a fixed bound; raises ImportError with a text
// that quotes nothing of the file.
nlohmann::json parseImportJson(const QByteArray& utf8);

// The text of a JSON value as the importers read it: a string unchanged, a number in
// decimal, a truth value as "true"/"false"; nothing for null, objects and lists.
std::optional<QString> jsonText(const nlohmann::json& value);
// The member of an object, nullptr when `object` is no object or the key is missing or null.
const nlohmann::json* jsonMember(const nlohmann::json& object, const char* key);
// jsonText of a member, "" when absent.
QString jsonMemberText(const nlohmann::json& object, const char* key);

// The importers' diagnostic lines (counts, header names, reasons for skipping; never a field
// value). They go to standard output unless a sink is set; the sink may be called from the
// parsing thread.
void importDiagnostic(const QString& line);
void setImportDiagnosticSink(std::function<void(const QString&)> sink);

}  // namespace tamsora
