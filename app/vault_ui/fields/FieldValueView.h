#pragma once
// The read-only row of one item field on the detail page: the field's name above its value,
// opened with the vault key when it is sealed, shown as its type suits (masked, grouped,
// formatted or as a live one-time code), with the type's actions (reveal, copy, open).

#include "core/items/ItemRecord.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tamsora {

class FieldValueView : public QWidget {
    Q_OBJECT
public:
    FieldValueView(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted,
                   QWidget* parent = nullptr);
    // The same from a record (a record marked unopened shows that its value could not be opened).
    explicit FieldValueView(const FieldRecord& field, QWidget* parent = nullptr);

    // New inputs; the value is opened again only when the value or isEncrypted changed.
    void setInputs(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted);
};

// Puts the text on the clipboard, schedules its wipe and shows "已复制".
void copyFieldValue(QWidget* context, const QString& text);
// Display grouping of card numbers (pieces of 4) and identity numbers (pieces of 6).
QString groupCardNumber(const QString& text);
QString groupIdNumber(const QString& text);
// Opens a web address in the browser, or shows why it could not.
QCoro::Task<void> openUrlField(QWidget* context, QString text);

}  // namespace tamsora
