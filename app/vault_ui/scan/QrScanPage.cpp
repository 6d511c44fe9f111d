#include "vault_ui/scan/QrScanPage.h"

namespace tamsora {

QCoro::Task<std::optional<QString>> scanQrCode(QWidget*) { co_return std::nullopt; }

}  // namespace tamsora
