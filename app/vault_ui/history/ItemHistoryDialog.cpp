#include "vault_ui/history/ItemHistoryDialog.h"

namespace tamsora {

void showItemHistoryDialog(QWidget*, qint64, const QString&) {}

}  // namespace tamsora
