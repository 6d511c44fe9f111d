// tamsora-importcheck SOURCE FILE: runs one importer's parse and mapping on a file, with no
// service and no vault, and writes the records it would import (plain values: nothing is
// sealed here) as one JSON object to standard output. Diagnostic lines go to standard error.

#include "core/items/ItemRecord.h"
#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

using namespace tamsora;

int main(int argc, char** argv)
{
    const auto source = argc == 3 ? importSourceFromKey(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    if (!source) {
        std::fputs("usage: tamsora-importcheck bitwarden|lastpass|onepassword|keepass FILE\n", stderr);
        return 2;
    }
    setImportDiagnosticSink([](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    });

    const auto importer = makeImporter(*source, 0);
    const ImportParseResult result = importer->parseNow(QString::fromLocal8Bit(argv[2]));

    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["records"] = nlohmann::ordered_json::array();
    for (const ItemRecord& record : result.records)
        out["records"].push_back(itemToJson(record));
    out["skipped"] = result.skipped;
    out["error"] = result.error ? nlohmann::ordered_json(result.error->toStdString()) : nlohmann::ordered_json();
    std::cout << out.dump(2) << '\n';
    if (result.error) {
        std::cerr << result.error->toStdString() << '\n';
        return 1;
    }
    return 0;
}
