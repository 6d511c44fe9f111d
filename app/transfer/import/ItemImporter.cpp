#include "transfer/import/ItemImporter.h"

namespace tamsora {

std::unique_ptr<ItemImporter> makeImporter(ImportSource, qint64) { return nullptr; }

}  // namespace tamsora
