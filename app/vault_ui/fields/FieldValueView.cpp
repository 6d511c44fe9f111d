#include "vault_ui/fields/FieldValueView.h"

namespace tamsora {

FieldValueView::FieldValueView(QString, QString, QString, qint64, QWidget* parent) : QWidget(parent) {}
FieldValueView::FieldValueView(const FieldRecord&, QWidget* parent) : QWidget(parent) {}
void FieldValueView::setInputs(QString, QString, QString, qint64) {}
void copyFieldValue(QWidget*, const QString&) {}
QString groupCardNumber(const QString& text) { return text; }
QString groupIdNumber(const QString& text) { return text; }
QCoro::Task<void> openUrlField(QWidget*, QString) { co_return; }

}  // namespace tamsora
