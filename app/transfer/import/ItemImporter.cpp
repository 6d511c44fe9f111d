/*
 * Runs a format's parser over a file, on a pool thread or on the calling one, and picks the
 * importer for a source. Both ways end in parseFileWith, which reads the file and turns failures
 * into the result's error text. A subclass supplies only a plain function pointer, so the
 * background work never refers back to the importer object.
 */
#include "transfer/import/ItemImporter.h"

#include "transfer/import/BitwardenImporter.h"
#include "transfer/import/ImportedRecords.h"
#include "transfer/import/KeePassCsvImporter.h"
#include "transfer/import/LastPassCsvImporter.h"
#include "transfer/import/OnePasswordImporter.h"

#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

ImportParseResult parseFileWith(ItemImporter::BytesParser parser, const QString& path, const ImportContext& ctx)
{
    ImportParseResult result;
    try {
        return parser(readImportFile(path), ctx);
    } catch (const ImportError& e) {
        // ImportError is itself a std::exception, so it has to be caught first or its user-facing
        // text would be replaced by the general one.
        result.error = e.text();
    } catch (const std::exception&) {
        // Any other failure text may quote the file; say only that it could not be read.
        result.error = u"无法读取导入文件"_s;
    }
    return result;
}

}  // namespace

QCoro::Task<ImportParseResult> ItemImporter::parse(QString path)
{
    // Everything needed from the importer is copied before the first suspension, and no member is
    // touched after it. The clock is called on the pool thread, so it must tolerate that.
    ImportContext ctx{vaultId_, clock_};
    const BytesParser parser = bytesParser();
    QFuture<ImportParseResult> running =
        QtConcurrent::run([parser, path, ctx] { return parseFileWith(parser, path, ctx); });
    co_return co_await running;
}

ImportParseResult ItemImporter::parseNow(const QString& path) const
{
    return parseFileWith(bytesParser(), path, ImportContext{vaultId_, clock_});
}

std::unique_ptr<ItemImporter> makeImporter(ImportSource source, qint64 vaultId)
{
    switch (source) {
    case ImportSource::bitwarden:
        return std::make_unique<BitwardenImporter>(vaultId);
    case ImportSource::lastPass:
        return std::make_unique<LastPassCsvImporter>(vaultId);
    case ImportSource::keePass:
        return std::make_unique<KeePassCsvImporter>(vaultId);
    case ImportSource::onePassword:
        return std::make_unique<OnePasswordImporter>(vaultId);
    }
    // Reached only by a value outside the enumeration, so callers with a converted integer must
    // check for null.
    return nullptr;
}

std::optional<ImportSource> importSourceFromKey(const QString& key)
{
    // Keys match exactly, including case: "KeePass" gives nothing.
    if (key == u"bitwarden"_s)
        return ImportSource::bitwarden;
    if (key == u"lastpass"_s)
        return ImportSource::lastPass;
    if (key == u"keepass"_s)
        return ImportSource::keePass;
    if (key == u"onepassword"_s || key == u"1password"_s)
        return ImportSource::onePassword;
    return std::nullopt;
}

}  // namespace tamsora
