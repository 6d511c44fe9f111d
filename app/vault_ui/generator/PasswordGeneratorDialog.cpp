#include "vault_ui/generator/PasswordGeneratorDialog.h"

namespace tamsora {

void openPasswordGenerator(QWidget*, std::function<void(const QString&)>) {}

}  // namespace tamsora
