#pragma once
// The read-only row of one item field on the detail page: the field's name above its value,
// opened with the vault key when it is sealed, shown as its type suits (masked, grouped,
// formatted or as a live one-time code), with the type's actions (reveal, copy, open).

#include "core/items/ItemRecord.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tamsora {

class IconButton;
class TotpView;

class FieldValueView : public QWidget {
    Q_OBJECT
public:
    FieldValueView(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted,
                   QWidget* parent = nullptr);
    // The same from a record (a record marked unopened shows that its value could not be opened).
    explicit FieldValueView(const FieldRecord& field, QWidget* parent = nullptr);
    // Overwrites the opened value it holds.
    ~FieldValueView() override;

    // Clears the texts the row shows and overwrites the opened value it holds; the row shows
    // its progress indicator until it is given inputs again. Runs by itself when the vault
    // closes.
    void forgetOpenedValue();

    // New inputs; the value is opened again only when the value or isEncrypted changed.
    void setInputs(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted);
    // The same from a record, its unopened mark included.
    void setInputs(const FieldRecord& field);

    // Opens the value (with the open vault's key when it is sealed) and shows it. Of two runs
    // the later one started wins, whichever finishes last. Never raises.
    QCoro::Task<void> resolveFieldDisplayValue();

    QString fieldType() const { return fieldType_; }
    QString fieldName() const { return fieldName_; }
    // The opened value, none until the first opening has finished or when it failed.
    std::optional<QString> displayValue() const { return display_; }
    // The value could not be opened: the row shows "无法解密" and offers no action on it.
    bool isUnopened() const { return unopened_; }
    bool isLoading() const { return !display_ && !unopened_; }
    // One flag for the whole row; it survives new inputs.
    bool isValueHidden() const { return hidden_; }
    void toggleHidden();
    // The value text as the row shows it now (mask, grouping and date form applied); empty
    // while loading, when unopened, and for a TOTP row.
    QString shownText() const;
    // How many runs actually had to open a sealed value (for "no second opening" checks).
    int openingCount() const { return openings_; }

    IconButton* copyButton() const { return copyButton_; }
    IconButton* revealButton() const { return revealButton_; }
    IconButton* openButton() const { return openButton_; }
    TotpView* totpView() const { return totpView_; }

protected:
    void paintEvent(QPaintEvent* event) override;

Q_SIGNALS:
    // After each rebuild of the row.
    void rebuilt();

private:
    void rebuild();
    // Empties every text of the current content, so that no copy of the opened value is
    // left but the row's own.
    void blankContent();
    QWidget* buildValuePart();
    QWidget* buildPlainRow(char32_t icon, bool mono);
    QWidget* buildNotes();
    QWidget* buildKeyBox(char32_t captionIcon, const QString& caption);
    QWidget* buildUnopenedMark();
    IconButton* makeCopyButton(QWidget* parent);
    IconButton* makeRevealButton(QWidget* parent);

    QString fieldType_;
    QString fieldName_;
    QString fieldValue_;
    qint64 isEncrypted_ = 0;
    bool markedUnopened_ = false;  // the record said its value could not be opened

    bool hidden_ = true;
    std::optional<QString> display_;
    bool unopened_ = false;
    quint64 generation_ = 0;
    int openings_ = 0;

    QVBoxLayout* cardLayout_ = nullptr;
    QWidget* content_ = nullptr;
    QString shownText_;
    IconButton* copyButton_ = nullptr;
    IconButton* revealButton_ = nullptr;
    IconButton* openButton_ = nullptr;
    TotpView* totpView_ = nullptr;
};

// The fixed run of "•" that masks a value of the type while it is hidden, or "" for a type
// that is never masked.
QString fieldMaskText(const QString& fieldType);

// Puts the text on the clipboard, schedules its wipe and shows "已复制".
void copyFieldValue(QWidget* context, const QString& text);
// Display grouping of card numbers (pieces of 4) and identity numbers (pieces of 6).
QString groupCardNumber(const QString& text);
QString groupIdNumber(const QString& text);
// Opens a web address in the browser, or shows why it could not.
QCoro::Task<void> openUrlField(QWidget* context, QString text);

}  // namespace tamsora
