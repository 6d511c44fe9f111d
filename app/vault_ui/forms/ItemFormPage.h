#pragma once
// What the add-item and edit-item forms share: the frame, the three section cards (basic
// information, the field rows, note and tags), the action bar, the rows with their move and
// delete actions, and the sealing of the rows' values for a save. The two pages differ only
// in where their rows come from, a few texts and what their save sends.

#include "core/items/ItemRecord.h"
#include "shell/design/TextController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tamsora {

class FieldEditor;
class ItemListState;
class LabeledTextField;
class LayoutMetricsWatcher;
class MaxWidthLayout;
class PageFrame;
class SectionHeader;
class TagEditor;
class TextLabel;
class VaultKeyService;

// The mark an unopened row shows in place of its value.
inline const QString kUnopenedFieldMark = QStringLiteral("无法解密，保留原值");

// One editable field of a form. The row owns its two controllers; they go with it.
struct ItemFormRow {
    std::optional<QString> fieldId;  // the stored field's id in decimal; none for a new row
    QString fieldType;  // fixed for the row's life
    std::unique_ptr<TextController> name;
    std::unique_ptr<TextController> value;
    // The stored value could not be opened here. `keptValue` is the value exactly as it is
    // stored (sealed), sent back unchanged; none when the value never reached this client,
    // so the row cannot be saved at all.
    bool unopened = false;
    std::optional<QString> keptValue;

    // The widgets of the row (its card, and the editor inside it).
    QPointer<QWidget> view;
    QPointer<FieldEditor> editor;
};

std::unique_ptr<ItemFormRow> makeFormRow(QString fieldType, const QString& name, const QString& value,
                                         std::optional<QString> fieldId = std::nullopt);

// The texts that differ between the pages.
struct ItemFormTexts {
    QString title;
    QString typeLabel;  // subtitle of "基本信息"
    char32_t typeIcon = 0;
    QString fieldsSubtitle;
    QString notesSubtitle;
    bool deleteAnyRow = false;  // the last row can be deleted too
    QString focusScopeName;
};

// A row's value as it goes into a save, taken before the first wait.
struct FormRowSnapshot {
    std::optional<QString> fieldId;
    QString fieldType;
    QString name;
    QString value;
    bool unopened = false;
    std::optional<QString> keptValue;
};

class ItemFormPage : public QWidget {
    Q_OBJECT
public:
    ~ItemFormPage() override;

    // Rows, in display (= save) order.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const ItemFormRow& row(int index) const { return *rows_.at(static_cast<size_t>(index)); }
    QList<FieldEditor*> fieldEditors() const;
    bool canDeleteRow(int index) const;
    bool canMoveUp(int index) const;
    bool canMoveDown(int index) const;
    void moveFieldUp(int index);
    void moveFieldDown(int index);
    void deleteFieldRow(int index);
    // An add-field pick: a new row at the end with the label as its name and no value.
    void appendFieldRow(const QString& code, const QString& label);
    void showAddFieldDialog();

    // Tags (null until the form is shown).
    TagEditor* tagEditor() const { return tagEditor_; }

    TextController* nameController() const { return name_.get(); }
    TextController* remarkController() const { return remark_.get(); }

    bool isSaving() const { return saving_; }
    // True once the form (frame, cards and bar) is shown.
    bool isFormShown() const { return frame_ != nullptr; }
    PageFrame* frame() const { return frame_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* backButton() const { return backButton_; }
    QPushButton* addFieldButton() const { return addFieldButton_; }
    LabeledTextField* nameInput() const { return nameInput_; }
    QPlainTextEdit* remarkInput() const { return remarkInput_; }
    SectionHeader* basicInfoHeader() const { return basicHeader_; }
    SectionHeader* fieldsHeader() const { return fieldsHeader_; }
    SectionHeader* notesHeader() const { return notesHeader_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Runs the page's save (what "保存" does); one at a time.
    void startSave();
    // What the back buttons and a back request do: the page is closed through its close
    // action, and a save still running touches nothing afterwards.
    void runClose();

protected:
    ItemFormPage(std::function<void()> onClose, QWidget* parent);

    virtual QCoro::Task<void> save() = 0;

    // The shared state of the vault, found through the enclosing workspace, else the shell.
    ItemListState* itemListState() const;
    // False once the page went away or was closed: a wait that ends then touches nothing.
    static bool stillShown(const QPointer<ItemFormPage>& page);

    void setControllers(const QString& name, const QString& remark);
    void addRow(std::unique_ptr<ItemFormRow> row);
    // Builds the frame, the cards and the bar in place of whatever the page shows.
    void showForm(const ItemFormTexts& texts, QList<TagRecord> tags);
    // Only a centred progress indicator.
    void showLoading();
    void setSaving(bool saving);

    // The rows as a save takes them, before anything waits.
    std::vector<FormRowSnapshot> snapshotRows() const;
    // The field records of a save, in row order with sort_order = position: values of the
    // sensitive types sealed with `key` one after the other, is_encrypted 1 for them; a kept
    // unopened value goes back as it came. A row without a field id gets `newRowId`. None
    // when the page went away during a seal. Raises what sealing raises.
    static QCoro::Task<std::optional<QList<FieldRecord>>>
    sealRows(QPointer<ItemFormPage> page, std::vector<FormRowSnapshot> rows, std::shared_ptr<VaultKeyService> key,
             std::optional<qint64> newRowId, qint64 vaultId, qint64 itemId, qint64 now);

    QList<TagRecord> formTags() const;
    // The first steps of a save: the busy state, the open vault and its key, the trimmed name
    // and note. None (after the toast, with the busy state cleared) without an open vault or
    // key, or with an empty name.
    struct SaveStart {
        qint64 vaultId = 0;
        std::shared_ptr<VaultKeyService> key;
        QString name;
        QString remark;
    };
    std::optional<SaveStart> beginSave();
    // Puts the focus in the name (or else the value) input of a row, for a check that failed
    // on it, and scrolls the form to it.
    void focusRowAtFault(int index, bool nameInput);
    // The end of a save the service answered: on success the toast and the item's detail in
    // the enclosing workspace; else the failure toast. The busy state is cleared.
    void finishSave(std::optional<qint64> savedId, const QString& successText, const QString& failureText);
    // A save that raised: logs "<logAction>失败: <error>" and shows the error toast
    // "<toastPrefix><error>", then clears the busy state. The error's text carries no value.
    void failSave(const QString& logAction, const QString& toastPrefix, std::exception_ptr error);

private:
    void rebuildRows();
    QWidget* rowView(ItemFormRow& row);
    void setBody(QWidget* body);
    void applyMetrics();

    std::function<void()> onClose_;
    bool closed_ = false;
    bool saving_ = false;
    bool deleteAnyRow_ = false;
    std::unique_ptr<TextController> name_;
    std::unique_ptr<TextController> remark_;
    std::vector<std::unique_ptr<ItemFormRow>> rows_;

    QVBoxLayout* root_ = nullptr;
    QWidget* body_ = nullptr;
    PageFrame* frame_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    MaxWidthLayout* place_ = nullptr;
    LayoutMetricsWatcher* watcher_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    TagEditor* tagEditor_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* addFieldButton_ = nullptr;
    LabeledTextField* nameInput_ = nullptr;
    QPlainTextEdit* remarkInput_ = nullptr;
    SectionHeader* basicHeader_ = nullptr;
    SectionHeader* fieldsHeader_ = nullptr;
    SectionHeader* notesHeader_ = nullptr;
};

}  // namespace tamsora
