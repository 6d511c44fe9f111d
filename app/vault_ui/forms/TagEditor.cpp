/*
 * Keeps the list of tags attached to an item and redraws the chips and suggestions from it. Typing
 * reaches suggestTags through the text controller, a submitted text goes to addTagByName, a
 * clicked suggestion to addTag and a chip's close icon to removeTag. Every change to tags_ or
 * suggestions_ is followed by rebuild(), so those two lists are the state and the chips and list
 * rows are a throwaway view of them. Tags are told apart by exact name, not by id.
 */
#include "vault_ui/forms/TagEditor.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppPalette.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/WrapLayout.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsora {

namespace {

// In pixels. rebuild() uses it both for each item's size hint and for the height of the whole
// list, so the two stay in step.
constexpr int kSuggestionRowHeight = 40;

// Case counts and the id does not: "Work" and "work" are two tags, while a new tag with id 0
// matches a stored one of the same name.
bool holdsName(const QList<TagRecord>& tags, const QString& name)
{
    return std::any_of(tags.begin(), tags.end(), [&](const TagRecord& t) { return t.name == name; });
}

QString suggestionListStyle(const AppPalette& p)
{
    // HexArgb keeps the alpha of the palette colours, which a plain name() would drop.
    return QStringLiteral("QListWidget { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                          " padding: 4px; outline: none; }"
                          "QListWidget::item { padding: 0 12px; border-radius: 8px; }"
                          "QListWidget::item:hover { background: %4; }"
                          "QListWidget::item:selected { background: %4; color: %2; }")
        .arg(p.backgroundCard.name(QColor::HexArgb), p.textPrimary.name(QColor::HexArgb),
             p.border.name(QColor::HexArgb), p.primarySubtle.name(QColor::HexArgb));
}

}  // namespace

TagChip::TagChip(const QString& name, std::function<void()> onRemove, QWidget* parent) : QWidget(parent), name_(name)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 4, 2);
    row->setSpacing(2);
    row->addWidget(new TextLabel(name, AppTypography::labelMedium, ColorRef(&AppPalette::primary), this));
    remove_ = new IconButton(icons::close, QStringLiteral("移除标签"), ColorRef(&AppPalette::primary), this);
    remove_->setSizes(28, 16);
    connect(remove_, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    row->addWidget(remove_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // paintEvent reads the palette each time it runs, so a repaint is enough after a theme change.
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void TagChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppPalette& palette = paletteOf();
    // A pill: the radius is half the height inside the outline.
    paintRoundedSurface(p, QRectF(rect()), palette.primarySubtle, (height() - 1) / 2.0, palette.primary);
}

TagChipRow::TagChipRow(QWidget* parent) : QWidget(parent), layout_(new WrapLayout(this, kGap, kGap)) {}

void TagChipRow::setChips(const QList<TagChip*>& chips)
{
    for (TagChip* old : std::as_const(chips_)) {
        // Later: the chip whose close icon is being handled may be among them.
        layout_->removeWidget(old);
        // Deletion waits for the event loop, so without this the old chip would stay visible
        // beside the new ones until then.
        old->hide();
        old->deleteLater();
    }
    chips_ = chips;
    for (TagChip* chip : std::as_const(chips_)) {
        layout_->addWidget(chip);
        // Shown only once it is in the layout: rebuild() makes the chips without a parent, and
        // such a widget shown earlier would open as a window of its own.
        chip->show();
    }
}

TagEditor::TagEditor(std::function<QList<TagRecord>()> vaultTags, QList<TagRecord> tags, QWidget* parent)
    : QWidget(parent),
      vaultTags_(std::move(vaultTags)),
      tags_(std::move(tags)),
      controller_(std::make_unique<TextController>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    chipRow_ = new TagChipRow(this);
    column->addWidget(chipRow_);
    input_ = new LabeledTextField(QStringLiteral("添加标签"), QStringLiteral("输入标签名称"), this);
    bindTextInput(input_->lineEdit(), controller_.get());
    column->addWidget(input_);
    suggestionList_ = new QListWidget(this);
    suggestionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suggestionList_->setSelectionMode(QAbstractItemView::NoSelection);
    // The list takes no focus, so clicking a suggestion leaves the cursor in the input.
    suggestionList_->setFocusPolicy(Qt::NoFocus);
    suggestionList_->setMaximumHeight(kSuggestionsMaxHeight);
    column->addWidget(suggestionList_);

    // A style sheet holds its colours as fixed text, so it has to be built again on each theme
    // change.
    const auto restyle = [this] { suggestionList_->setStyleSheet(suggestionListStyle(paletteOf())); };
    restyle();
    connect(&currentTheme(), &CurrentTheme::changed, suggestionList_, restyle);

    connect(controller_.get(), &TextController::textChanged, this, &TagEditor::suggestTags);
    connect(input_, &AppTextField::submitted, this, [this](const QString& text) { addTagByName(text); });
    connect(suggestionList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // rebuild() fills the list in the order of suggestions_, so the row is also the index
        // there; row() gives -1 for an item the list does not hold.
        const int index = suggestionList_->row(item);
        if (index >= 0 && index < suggestions_.size())
            addTag(suggestions_.at(index));
    });
    rebuild();
}

void TagEditor::suggestTags(const QString& text)
{
    suggestions_.clear();
    if (!text.isEmpty() && vaultTags_) {
        // Tags already attached are offered too; picking one adds nothing and just clears the
        // input.
        for (const TagRecord& tag : vaultTags_())
            if (tag.name.contains(text, Qt::CaseSensitive))
                suggestions_.append(tag);
    }
    rebuild();
}

void TagEditor::addTagByName(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || holdsName(tags_, name))
        return;
    // Held in one local list because both iterators of the search, and the tag found, must belong
    // to the same copy.
    const QList<TagRecord> vault = vaultTags_ ? vaultTags_() : QList<TagRecord>{};
    const auto found = std::find_if(vault.begin(), vault.end(), [&](const TagRecord& t) { return t.name == name; });
    if (found != vault.end()) {
        addTag(*found);
        return;
    }
    addTag(TagRecord{.id = 0,
                     .vaultId = 0,
                     .name = name,
                     .color = QString(),
                     .itemCount = std::nullopt,
                     .createdAt = 0,
                     .updatedAt = 0});
}

void TagEditor::addTag(const TagRecord& tag)
{
    // Must come before suggestions_ is cleared: after a click, `tag` refers to an element of that
    // list and is gone once it is emptied.
    if (!holdsName(tags_, tag.name))
        tags_.append(tag);
    suggestions_.clear();
    controller_->setText(QString());
    // Called directly, so the new chip appears whether or not setText reported a change.
    rebuild();
}

void TagEditor::removeTag(const TagRecord& tag)
{
    // Copied because `tag` may refer to an element of tags_, which removeIf moves or overwrites
    // while it is still comparing.
    const QString name = tag.name;
    tags_.removeIf([&](const TagRecord& t) { return t.name == name; });
    rebuild();
}

void TagEditor::rebuild()
{
    QList<TagChip*> chips;
    // The handler holds its own copy of the tag, so it stays valid when tags_ changes.
    for (const TagRecord& tag : std::as_const(tags_))
        chips.append(new TagChip(tag.name, [this, tag] { removeTag(tag); }));
    chipRow_->setChips(chips);
    // Hidden when empty, so the column leaves out the 12 px gap below it as well.
    chipRow_->setVisible(!tags_.isEmpty());

    suggestionList_->clear();
    for (const TagRecord& tag : std::as_const(suggestions_)) {
        auto* item = new QListWidgetItem(tag.name, suggestionList_);
        item->setSizeHint(QSize(0, kSuggestionRowHeight));
    }
    // The 10 px are the style sheet's padding and border, 2 * (4 + 1). Four matches give 4 * 40 +
    // 10 = 170; five would need 210, are cut to 176 and scroll.
    const int wanted = static_cast<int>(suggestions_.size()) * kSuggestionRowHeight + 10;
    suggestionList_->setFixedHeight(std::min(wanted, kSuggestionsMaxHeight));
    suggestionList_->setVisible(!suggestions_.isEmpty());
}

}  // namespace tamsora
