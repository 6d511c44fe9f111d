#pragma once
// What the importer tests share: reading a fixture through an importer with a fixed clock,
// and records reduced to comparable rows.

#include "TestSupport.h"
#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

// Texts show as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tamsora::test {

inline constexpr qint64 kImportNow = 1'700'000'000'123;
inline constexpr qint64 kImportVaultId = 42;

struct FieldRow {
    QString name;
    QString type;
    QString value;
    qint64 encrypted = 0;
    qint64 order = 0;
    bool operator==(const FieldRow&) const = default;
};

inline void PrintTo(const FieldRow& f, std::ostream* os)
{
    *os << "{" << f.name.toStdString() << ", " << f.type.toStdString() << ", \"" << f.value.toStdString() << "\", "
        << f.encrypted << ", " << f.order << "}";
}

inline std::vector<FieldRow> fieldRows(const ItemRecord& item)
{
    std::vector<FieldRow> rows;
    for (const FieldRecord& f : item.fields)
        rows.push_back({f.fieldName, f.fieldType, f.fieldValue, f.isEncrypted, f.sortOrder});
    return rows;
}

inline QStringList tagNames(const ItemRecord& item)
{
    QStringList names;
    for (const TagRecord& t : item.tags)
        names << t.name;
    return names;
}

inline ImportContext fixedContext()
{
    return ImportContext{kImportVaultId, [] { return kImportNow; }};
}

// The importer's result for a file, read on this thread with the fixed clock.
inline ImportParseResult importFile(ImportSource source, const QString& path)
{
    auto importer = makeImporter(source, kImportVaultId);
    importer->setClock([] { return kImportNow; });
    return importer->parseNow(path);
}

inline ImportParseResult importFixture(ImportSource source, const QString& name)
{
    return importFile(source, sourcePath(QStringLiteral("tests/transfer/fixtures/") + name));
}

// The importer's result for bytes written to a temporary file.
inline ImportParseResult importBytes(ImportSource source, const QByteArray& bytes,
                                     const QString& suffix = QStringLiteral(".txt"))
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import") + suffix);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write the temporary import file";
    f.close();
    return importFile(source, path);
}

inline const ItemRecord* recordNamed(const ImportParseResult& result, const QString& name)
{
    for (const ItemRecord& r : result.records)
        if (r.name == name)
            return &r;
    return nullptr;
}

}  // namespace tamsora::test
