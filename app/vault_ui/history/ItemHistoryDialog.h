#pragma once
// The field-level change log of one item, newest first, with sealed values masked until
// revealed one by one.

#include <QString>
#include <QWidget>

namespace tamsora {

// Shows the dialog over the window of `context` and returns at once.
void showItemHistoryDialog(QWidget* context, qint64 itemId, const QString& itemName);

}  // namespace tamsora
