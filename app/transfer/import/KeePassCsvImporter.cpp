#include "transfer/import/KeePassCsvImporter.h"

namespace tamsora {

using namespace Qt::StringLiterals;

ImportParseResult parseKeePassCsv(const QByteArray&, const ImportContext&)
{
    ImportParseResult result;
    result.error = u"暂不支持该导入格式"_s;
    return result;
}

}  // namespace tamsora
