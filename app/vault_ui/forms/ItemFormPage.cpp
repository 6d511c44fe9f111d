/*
 * Holds the form that the add and edit pages share: a name, an ordered list of field rows, a note,
 * tags and the save and back buttons. Text lives in controllers owned by the page and its rows,
 * while the inputs hold plain pointers to them, so controllers must exist before the widgets and
 * outlast their use. A subclass sets the controllers, adds rows and calls showForm(). Its save()
 * then goes through beginSave(), snapshotRows() and sealRows() and ends in finishSave() or
 * failSave(). saving_ and closed_ tell those steps whether a save is running and whether the page
 * still counts.
 */
#include "vault_ui/forms/ItemFormPage.h"

#include "core/catalog/FieldTypeCatalog.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/BackRequest.h"
#include "shell/design/IconView.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"
#include "vault_ui/fields/AddFieldDialog.h"
#include "vault_ui/fields/FieldEditor.h"
#include "vault_ui/forms/TagEditor.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace tamsora {

namespace {

constexpr int kCardPadding = 20;
constexpr int kSectionSpacing = 16;
// The note grows to this many lines, then scrolls (as the multi-line field values do).
constexpr int kRemarkMaxLines = 3;

// The header is handed out through `header` so the page can keep a pointer to it; it belongs to
// the card. The card has no parent until the caller puts it in a layout.
SurfaceCard* sectionCard(const QString& title, const QString& subtitle, char32_t icon, SectionHeader** header)
{
    auto* card = new SurfaceCard(QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    card->contentLayout()->setSpacing(kSectionSpacing);
    *header = new SectionHeader(title, subtitle, icon, card);
    card->contentLayout()->addWidget(*header);
    return card;
}

QPushButton* barButton(const QString& text, char32_t icon, bool primary)
{
    auto* button = new QPushButton(text);
    if (primary)
        stylePrimaryButton(button);
    else
        styleSecondaryButton(button);
    button->setIcon(
        AppIcons::icon(icon, primary ? ColorRef(&AppPalette::textOnAccent) : ColorRef(&AppPalette::primary)));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// Makes the data of a row without widgets; rowView() builds those when the row is first laid out.
// A row without `fieldId` is new, and sealRows() gives it the id meant for new rows.
std::unique_ptr<ItemFormRow> makeFormRow(QString fieldType, const QString& name, const QString& value,
                                         std::optional<QString> fieldId)
{
    auto row = std::make_unique<ItemFormRow>();
    row->fieldId = std::move(fieldId);
    row->fieldType = std::move(fieldType);
    row->name = std::make_unique<TextController>(name);
    row->value = std::make_unique<TextController>(value);
    return row;
}

ItemFormPage::ItemFormPage(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose))
{
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // A back request aimed at the page closes the panel; it never leaves the vault screen.
    handleBackRequests(this, [this] { runClose(); });
}

// The base class deletes child widgets after the members of this class are destroyed. Left to
// that, the editors would for a while point at controllers that are already gone.
ItemFormPage::~ItemFormPage()
{
    // The row widgets go with the page; the controllers they point at go with the rows.
    for (auto& row : rows_)
        if (row->view)
            delete row->view.data();
}

QList<FieldEditor*> ItemFormPage::fieldEditors() const
{
    QList<FieldEditor*> editors;
    // A row not laid out yet gives a null entry, so positions in this list still match the rows.
    for (const auto& row : rows_)
        editors.append(row->editor.data());
    return editors;
}

bool ItemFormPage::canDeleteRow(int index) const
{
    // Without deleteAnyRow_ the last row stays: of two rows either may go, and then the one left
    // may not.
    return index >= 0 && index < rowCount() && (deleteAnyRow_ || rowCount() >= 2);
}

bool ItemFormPage::canMoveUp(int index) const { return index > 0 && index < rowCount(); }

bool ItemFormPage::canMoveDown(int index) const { return index >= 0 && index + 1 < rowCount(); }

void ItemFormPage::moveFieldUp(int index)
{
    if (!canMoveUp(index))
        return;
    // Swaps the pointers, not the rows themselves. The row keeps its address, by which the actions
    // made in rebuildRows() find it again.
    std::swap(rows_[static_cast<size_t>(index) - 1], rows_[static_cast<size_t>(index)]);
    rebuildRows();
}

void ItemFormPage::moveFieldDown(int index)
{
    if (!canMoveDown(index))
        return;
    std::swap(rows_[static_cast<size_t>(index)], rows_[static_cast<size_t>(index) + 1]);
    rebuildRows();
}

void ItemFormPage::deleteFieldRow(int index)
{
    if (!canDeleteRow(index))
        return;
    std::unique_ptr<ItemFormRow> gone = std::move(rows_[static_cast<size_t>(index)]);
    rows_.erase(rows_.begin() + index);
    if (gone->view) {
        // Later: the delete may come from the row's own menu.
        gone->view->hide();
        gone->view->deleteLater();
    }
    gone.reset();  // releases the row's two controllers
    // The rows left need new actions: when two become one, that one loses both moves and, without
    // deleteAnyRow_, its delete.
    rebuildRows();
}

void ItemFormPage::appendFieldRow(const QString& code, const QString& label)
{
    addRow(makeFormRow(code, label, QString()));
}

void ItemFormPage::showAddFieldDialog()
{
    QPointer<ItemFormPage> self(this);
    // The namespace is spelled out because the method of the same name hides the free function
    // here. The callback checks the page first, since the answer may come after the page was
    // closed.
    tamsora::showAddFieldDialog(this, [self](const QString& code, const QString& label) {
        if (stillShown(self))
            self->appendFieldRow(code, label);
    });
}

void ItemFormPage::startSave()
{
    // A second press during a save does nothing. The task runs at once up to its first wait, so
    // beginSave() has set saving_ before this method returns.
    if (saving_)
        return;
    save();
}

// The list of the enclosing workspace comes first, then the one of the app context. The result may
// be null, which callers have to handle.
ItemListState* ItemFormPage::itemListState() const
{
    if (VaultWorkspace* workspace = VaultWorkspace::enclosing(this))
        if (ItemListState* items = workspace->itemListState())
            return items;
    AppContext* context = appNavigatorKey().currentContext();
    return context ? context->itemListState : nullptr;
}

// False for a deleted page and also for one that was closed but still exists. A save that ends in
// between then shows no toast and opens no detail.
bool ItemFormPage::stillShown(const QPointer<ItemFormPage>& page) { return page && !page->closed_; }

// Call it before showForm(): the inputs are bound to these objects, and replacing them later would
// destroy what the inputs point at.
void ItemFormPage::setControllers(const QString& name, const QString& remark)
{
    name_ = std::make_unique<TextController>(name);
    remark_ = std::make_unique<TextController>(remark);
}

void ItemFormPage::addRow(std::unique_ptr<ItemFormRow> row)
{
    // Works before the form exists too; rebuildRows() then does nothing and showForm() lays the
    // row out later.
    rows_.push_back(std::move(row));
    rebuildRows();
}

QWidget* ItemFormPage::rowView(ItemFormRow& row)
{
    // Built once for a row and then reused, so moving a row keeps its editor and the state in it.
    if (row.view)
        return row.view;
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* editor = new FieldEditor(row.fieldType, row.name.get(), row.value.get(), {}, view);
    column->addWidget(editor);
    if (row.unopened) {
        // The value stays as stored; nothing here can change it.
        if (QWidget* box = editor->valueBox())
            box->hide();
        auto* mark = new QWidget(view);
        mark->setObjectName(QStringLiteral("UnopenedFieldMark"));
        auto* line = new QHBoxLayout(mark);
        line->setContentsMargins(16, 0, 16, 4);
        line->setSpacing(6);
        line->addWidget(new IconView(icons::lockOutline, 16, ColorRef(&AppPalette::warning), mark));
        line->addWidget(
            new TextLabel(kUnopenedFieldMark, AppTypography::bodySmall, ColorRef(&AppPalette::warning), mark), 1);
        column->addWidget(mark);
    }
    row.view = view;
    row.editor = editor;
    return view;
}

// Puts the row widgets into the layout in the order of rows_ and renews their actions. It has to
// run after each change of rows_, because what a row may do depends on its position and on the
// number of rows.
void ItemFormPage::rebuildRows()
{
    if (!rowsLayout_)
        return;
    // This deletes the layout's items, not the widgets in them; the row views live on and are
    // added again below.
    while (rowsLayout_->count() > 0)
        delete rowsLayout_->takeAt(0);
    for (size_t i = 0; i < rows_.size(); ++i) {
        ItemFormRow* row = rows_[i].get();
        rowsLayout_->addWidget(rowView(*row));
        row->view->show();
        const int index = static_cast<int>(i);
        // The actions look the row up when they run: the row may have moved meanwhile.
        const auto at = [this, row](auto op) {
            return [this, row, op] {
                for (size_t j = 0; j < rows_.size(); ++j)
                    if (rows_[j].get() == row) {
                        (this->*op)(static_cast<int>(j));
                        // Stops here because the call has changed rows_. With three rows, moving
                        // row 0 down puts it at 1; going on, the loop would meet it again at 1 and
                        // move it to 2.
                        return;
                    }
            };
        };
        FieldEditorActions actions;
        // An action that does not apply stays unset: of three rows the first gets no move up and
        // the last no move down.
        if (canDeleteRow(index))
            actions.onDelete = at(&ItemFormPage::deleteFieldRow);
        if (canMoveUp(index))
            actions.onMoveUp = at(&ItemFormPage::moveFieldUp);
        if (canMoveDown(index))
            actions.onMoveDown = at(&ItemFormPage::moveFieldDown);
        row->editor->setActions(std::move(actions));
    }
}

void ItemFormPage::setBody(QWidget* body)
{
    if (body_) {
        // The old body is deleted later, so it leaves the layout and is hidden now; otherwise both
        // bodies would share the page until then.
        root_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    root_->addWidget(body_);
    // At once, also when the page is on screen already.
    body_->show();
}

void ItemFormPage::showLoading()
{
    // The old frame goes away with the old body, so the pointer is cleared first.
    frame_ = nullptr;
    setBody(new LoadingPanel);
}

// Builds the whole form around the controllers and the rows added so far. The parts are made
// without a parent and get one when they are placed in a layout, the scroll area or the frame.
void ItemFormPage::showForm(const ItemFormTexts& texts, QList<TagRecord> tags)
{
    // Has to be set before rebuildRows() below, which asks canDeleteRow() for each row.
    deleteAnyRow_ = texts.deleteAnyRow;
    // The name and note inputs are bound to the controllers further down, so a subclass that set
    // none gets empty ones.
    if (!name_)
        setControllers(QString(), QString());

    auto* column = new QWidget;
    column->setObjectName(texts.focusScopeName);
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(kSectionSpacing);

    SurfaceCard* basic = sectionCard(QStringLiteral("基本信息"), texts.typeLabel, texts.typeIcon, &basicHeader_);
    nameInput_ = new LabeledTextField(QStringLiteral("项目名称"), QStringLiteral("请输入项目名称"), basic);
    bindTextInput(nameInput_->lineEdit(), name_.get());
    basic->contentLayout()->addWidget(nameInput_);
    list->addWidget(basic);

    SurfaceCard* fields =
        sectionCard(QStringLiteral("账号与安全字段"), texts.fieldsSubtitle, icons::listAltOutlined, &fieldsHeader_);
    auto* rowsBox = new QWidget(fields);
    rowsLayout_ = new QVBoxLayout(rowsBox);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(12);
    fields->contentLayout()->addWidget(rowsBox);
    addFieldButton_ = barButton(QStringLiteral("添加字段"), icons::add, false);
    connect(addFieldButton_, &QPushButton::clicked, this, [this] { showAddFieldDialog(); });
    fields->contentLayout()->addWidget(addFieldButton_);
    list->addWidget(fields);

    SurfaceCard* notes =
        sectionCard(QStringLiteral("备注与标签"), texts.notesSubtitle, icons::sellOutlined, &notesHeader_);
    // A note may run over several lines: Return makes a new line there, Tab moves on.
    const MultiLineInput remark = makeMultiLineInput(QStringLiteral("备注"), QStringLiteral("请输入备注信息"),
                                                     remark_.get(), kRemarkMaxLines, notes);
    remark.box->setObjectName(QStringLiteral("remarkBox"));
    remark.edit->setObjectName(QStringLiteral("remarkInput"));
    remarkInput_ = remark.edit;
    notes->contentLayout()->addWidget(remark.box);
    // The tag editor asks for the known tags through this guard, so a call after the page is gone
    // gets an empty list, as does one without a list state.
    QPointer<ItemFormPage> self(this);
    tagEditor_ = new TagEditor(
        [self]() -> QList<TagRecord> {
            const ItemListState* items = self ? self->itemListState() : nullptr;
            return items ? items->tags() : QList<TagRecord>{};
        },
        std::move(tags), notes);
    notes->contentLayout()->addWidget(tagEditor_);
    list->addWidget(notes);

    auto* bar = new SurfaceCard(QMargins(16, 16, 16, 16));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    backButton_ = barButton(QStringLiteral("返回"), icons::arrowBack, false);
    saveButton_ = barButton(QStringLiteral("保存"), icons::check, true);
    buttons->addWidget(backButton_, 1);
    buttons->addWidget(saveButton_, 1);
    bar->contentLayout()->addLayout(buttons);
    connect(backButton_, &QPushButton::clicked, this, [this] { runClose(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { startSave(); });
    list->addWidget(bar);

    scroll_ = makeScrollArea();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    place_ = new MaxWidthLayout(content);
    place_->setVerticalAlignment(Qt::AlignTop);
    place_->addWidget(column);
    scroll_->setWidget(content);

    PageFrameOptions options;
    options.title = texts.title;
    options.backAction = [this] { runClose(); };
    // The frame adds no padding and no width limit of its own, because applyMetrics() sets both on
    // place_; otherwise they would apply twice.
    options.padding = QMargins(0, 0, 0, 0);
    options.constrainWidth = false;
    frame_ = new PageFrame(scroll_, options);
    setBody(frame_);

    // Made once per page: another watcher on a second showForm() would run applyMetrics() twice
    // for a change.
    if (!watcher_) {
        watcher_ = new LayoutMetricsWatcher(this);
        connect(watcher_, &LayoutMetricsWatcher::metricsChanged, this, [this] { applyMetrics(); });
    }
    applyMetrics();
    rebuildRows();
    // The buttons are new, so a save that is already running has to be shown on them again.
    if (saving_)
        setSaving(true);
}

void ItemFormPage::applyMetrics()
{
    // Without a form there is nothing to size. The watcher is made in showForm() before the first
    // call, so it exists whenever place_ does.
    if (!place_)
        return;
    // The form is as wide as a dialog at most, inside the page padding.
    const LayoutMetrics m = watcher_->metrics();
    const int h = static_cast<int>(m.pagePadding.horizontal);
    const int v = static_cast<int>(m.pagePadding.vertical);
    place_->setContentsMargins(h, v, h, v);
    place_->setMaxWidth(m.dialogWidth);
}

// The flag is kept even when there are no buttons yet; showForm() applies it once they exist.
void ItemFormPage::setSaving(bool saving)
{
    saving_ = saving;
    if (saveButton_)
        setButtonBusy(saveButton_, saving, ColorRef(&AppPalette::textOnAccent));
    if (backButton_)
        setEnabledKeepingFocus(backButton_, !saving);
}

void ItemFormPage::runClose()
{
    // Set before the callback runs, so a save waiting at that moment finds the page closed when it
    // resumes, even if the page is deleted only later.
    closed_ = true;
    if (onClose_) {
        // Runs a copy, because closing may delete the page and onClose_ with it while the function
        // is still running. Nothing of the page is used after the call.
        const std::function<void()> close = onClose_;
        close();
    }
}

// Copies the texts and marks of the rows, so typing, moving or deleting during the waits of a save
// does not change what is saved.
std::vector<FormRowSnapshot> ItemFormPage::snapshotRows() const
{
    std::vector<FormRowSnapshot> taken;
    taken.reserve(rows_.size());
    for (const auto& row : rows_)
        taken.push_back(FormRowSnapshot{.fieldId = row->fieldId,
                                        .fieldType = row->fieldType,
                                        .name = row->name->text(),
                                        .value = row->value->text(),
                                        .unopened = row->unopened,
                                        .keptValue = row->keptValue});
    return taken;
}

// Turns the copied rows into records, sealing the values of sensitive types one after another. The
// arguments are taken by value because a coroutine outlives the call that started it, and
// references could dangle after the first wait. The result is empty when the page was closed
// meanwhile; a missing key or a failed sealing throws.
QCoro::Task<std::optional<QList<FieldRecord>>> ItemFormPage::sealRows(QPointer<ItemFormPage> page,
                                                                      std::vector<FormRowSnapshot> rows,
                                                                      std::shared_ptr<VaultKeyService> key,
                                                                      std::optional<qint64> newRowId, qint64 vaultId,
                                                                      qint64 itemId, qint64 now)
{
    QList<FieldRecord> fields;
    for (size_t j = 0; j < rows.size(); ++j) {
        const FormRowSnapshot& row = rows[j];
        QString value = row.value;
        // Decided by the type of the field, not by how it was stored. A type outside the sensitive
        // ones goes out as typed, with isEncrypted 0.
        bool sealed = SensitiveFieldTypes::contains(row.fieldType);
        if (row.unopened) {
            // Back exactly as it came: it is sealed already and must not be sealed again.
            value = row.keptValue.value_or(QString());
            sealed = true;
        } else if (sealed) {
            if (!key)
                throw std::runtime_error("未找到已登录保险库，请先登录");
            auto sealing = key->encryptText(value);
            value = co_await std::move(sealing);
            // Checked after each sealing, so a closed page stops the work before the next value.
            // Callers take the empty result as a sign to leave quietly.
            if (!stillShown(page))
                co_return std::nullopt;
        }
        // A stored row keeps its own id: "12" becomes 12. A new row gets what the caller passes,
        // which is no id from the add page and 0 from the edit page.
        std::optional<qint64> id = newRowId;
        if (row.fieldId)
            id = row.fieldId->toLongLong();
        fields.append(FieldRecord{.id = id,
                                  .vaultId = vaultId,
                                  .itemId = itemId,
                                  .fieldName = row.name,
                                  .fieldType = row.fieldType,
                                  .fieldValue = value,
                                  .isEncrypted = sealed ? 1 : 0,
                                  .sortOrder = static_cast<qint64>(j),
                                  .createdAt = now,
                                  .updatedAt = now,
                                  // A value that never reached this client is refused by the update.
                                  .unopened = row.unopened && !row.keptValue});
    }
    co_return fields;
}

// Locks the buttons and collects what a save needs. Each refusal unlocks them again, but on
// success they stay busy, so the caller has to end with finishSave(), failSave() or
// setSaving(false).
std::optional<ItemFormPage::SaveStart> ItemFormPage::beginSave()
{
    setSaving(true);
    const std::optional<VaultRecord> vault = currentVault();
    std::shared_ptr<VaultKeyService> key = currentVaultKey();
    // Without the key a sensitive value could only go out in the clear.
    if (!vault || !key) {
        showToast(this, QStringLiteral("未找到已登录保险库，请先登录"), ToastType::error);
        setSaving(false);
        return std::nullopt;
    }
    // Trimming comes before the check, so a name of spaces alone is refused like an empty one.
    SaveStart start{.vaultId = vault->id,
                    .key = std::move(key),
                    .name = name_->text().trimmed(),
                    .remark = remark_->text().trimmed()};
    if (start.name.isEmpty()) {
        showToast(this, QStringLiteral("项目名称不能为空"), ToastType::warn);
        setSaving(false);
        focusFieldAtFault(nameInput_);
        return std::nullopt;
    }
    return start;
}

// `index` is a position in rows_, so a position from a snapshot fits only while no row has moved
// or gone since, that is, before the first wait.
void ItemFormPage::focusRowAtFault(int index, bool nameInput)
{
    if (index < 0 || index >= rowCount())
        return;
    FieldEditor* editor = rows_[static_cast<size_t>(index)]->editor;
    if (!editor)
        return;
    // An editor has one kind of value input, depending on the field: a single line, several lines
    // or, when it has neither, the date display.
    QWidget* input = nullptr;
    if (nameInput)
        input = editor->nameInput();
    else if (editor->valueLineEdit())
        input = editor->valueLineEdit();
    else if (editor->valueTextEdit())
        input = editor->valueTextEdit();
    else
        input = editor->dateDisplay();
    focusFieldAtFault(input);
}

// Without an id the form stays open with its contents and unlocked buttons, so the user can try
// again. With one, the workspace shows the detail of the saved item.
void ItemFormPage::finishSave(std::optional<qint64> savedId, const QString& successText, const QString& failureText)
{
    if (savedId) {
        showToast(this, successText, ToastType::success);
        if (VaultWorkspace* workspace = VaultWorkspace::enclosing(this))
            workspace->openDetailPanel(*savedId);
    } else {
        showToast(this, failureText, ToastType::error);
    }
    setSaving(false);
}

void ItemFormPage::failSave(const QString& logAction, const QString& toastPrefix, std::exception_ptr error)
{
    // The same text goes to the log and to the toast, each with its own lead: "保存项目" is logged as
    // "保存项目失败: " and the text.
    const QString text = errorText(error);
    logError(logAction + QStringLiteral("失败: ") + text);
    showToast(this, toastPrefix + text, ToastType::error);
    setSaving(false);
}

// Before showForm() there is no tag editor, and the list is empty.
QList<TagRecord> ItemFormPage::formTags() const { return tagEditor_ ? tagEditor_->tags() : QList<TagRecord>{}; }

}  // namespace tamsora
