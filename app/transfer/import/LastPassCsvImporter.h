#pragma once
// The importer of a LastPass CSV export: logins, and secure notes (address "http://sn") typed
// by their "NoteType:" line whose "key: value" lines become fields; what of a note is no
// field goes to the remark.

#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

namespace tamsora {

// The mapping of a whole export file's bytes into records.
ImportParseResult parseLastPassCsv(const QByteArray& bytes, const ImportContext& ctx);

// The item type of a record: a secure note ("http://sn") by its "NoteType:" line, else LOGIN.
QString lastPassItemType(QStringView url, QStringView extra);

// The field type a note key gives: `final` when no value can change it; otherwise a value
// holding "@" makes the field an EMAIL.
struct NoteKeyType {
    QString type;
    bool final = false;
    QString typeFor(QStringView value) const
    {
        return !final && value.contains(QLatin1Char('@')) ? QStringLiteral("EMAIL") : type;
    }
};
NoteKeyType noteKeyType(const QString& key, const QString& itemType);

// The field type of a note line by its key (and an "@" in its value); `itemType` lets the
// bare number of a card or document note count as that card's or document's number.
QString noteFieldType(const QString& key, const QString& value, const QString& itemType);

class LastPassCsvImporter : public ItemImporter {
public:
    using ItemImporter::ItemImporter;

protected:
    BytesParser bytesParser() const override { return &parseLastPassCsv; }
};

}  // namespace tamsora
