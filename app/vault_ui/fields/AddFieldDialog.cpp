#include "vault_ui/fields/AddFieldDialog.h"

namespace tamsora {

void showAddFieldDialog(QWidget*, FieldTypeChosen) {}

}  // namespace tamsora
