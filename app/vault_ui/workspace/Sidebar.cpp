#include "vault_ui/workspace/Sidebar.h"

#include "core/state/ItemListState.h"
#include "shell/design/AppIcons.h"
#include "shell/design/Badges.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SidebarNavItem.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tamsora {

namespace {

// The 40 x 40 brand box with its icon.
class BrandMark final : public RoundedSurface {
public:
    explicit BrandMark(QWidget* parent) : RoundedSurface(&AppPalette::primary, 12, parent)
    {
        setFixedSize(40, 40);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new IconView(icons::securityRounded, 20, &AppPalette::textOnAccent, this), 0,
                          Qt::AlignCenter);
    }
};

QWidget* brandHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("SidebarBrandHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new BrandMark(header), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* name = new TextLabel(QStringLiteral("Tamsora"), AppTypography::titleSmall.withWeight(700), header);
    auto* slogan = new TextLabel(QStringLiteral("安全密码管理"), AppTypography::bodySmall,
                                 ColorRef(&AppPalette::textSecondary), header);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    slogan->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(name);
    column->addWidget(slogan);
    row->addLayout(column, 1);
    return header;
}

// The colour mark and the count, in a box 64 wide aligned to its end.
class TagCountMarker final : public QWidget {
public:
    TagCountMarker(int position, const std::optional<qint64>& count, QWidget* parent)
        : QWidget(parent), position_(position)
    {
        setFixedWidth(64);
        setToolTip(tagCountTooltip(count));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch(1);
        auto* mark = new QWidget(this);
        mark->setFixedSize(16, 4);
        mark->setObjectName(QStringLiteral("tagColorMark"));
        row->addWidget(mark, 0, Qt::AlignVCenter);
        mark_ = mark;
        text_ = new TextLabel(tagCountText(count), AppTypography::bodySmall.withWeight(600),
                              ColorRef(&AppPalette::textSecondary), this);
        row->addWidget(text_, 0, Qt::AlignVCenter);
    }

    QColor markColor() const
    {
        const auto& chart = paletteOf(this).chart;
        return chart[static_cast<size_t>(position_) % chart.size()];
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(markColor());
        painter.drawRoundedRect(QRectF(mark_->geometry()), 2, 2);
    }

private:
    int position_;
    QWidget* mark_;
    TextLabel* text_;
};

QWidget* loadingRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("TagsLoadingPlaceholder"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(new CircularProgress(16, 2, &AppPalette::primary, row));
    layout->addWidget(new TextLabel(QStringLiteral("标签加载中..."), AppTypography::bodyMedium,
                                    ColorRef(&AppPalette::textSecondary), row));
    layout->addStretch(1);
    return row;
}

}  // namespace

QList<TagRecord> tagsWithItems(const QList<TagRecord>& tags)
{
    QList<TagRecord> shown;
    for (const TagRecord& tag : tags)
        if (tag.itemCount.value_or(0) > 0)
            shown.append(tag);
    return shown;
}

QString tagCountText(const std::optional<qint64>& count)
{
    if (!count)
        return QStringLiteral("-");
    return *count < 1000 ? QString::number(*count) : QStringLiteral("999+");
}

QString tagCountTooltip(const std::optional<qint64>& count)
{
    return count ? QString::number(*count) : QStringLiteral("-");
}

void TagsExpanded::setValue(bool value)
{
    value_ = value;
    emit changed(value);
}

TagsExpanded& tagsExpanded()
{
    static auto* expanded = new TagsExpanded;
    return *expanded;
}

SidebarContent::SidebarContent(Form form, ItemListState* items, int listFilter, std::optional<qint64> selectedTagId,
                               SelectListAction select, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent),
      form_(form),
      items_(items),
      listFilter_(listFilter),
      selectedTagId_(selectedTagId),
      select_(std::move(select)),
      openSettings_(std::move(openSettings))
{
    const bool drawer = form_ == Form::drawer;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The drawer scrolls as one column; the sidebar scrolls only its tags.
    QWidget* column = this;
    QVBoxLayout* body = outer;
    if (drawer) {
        QScrollArea* scroll = makeScrollArea(this);
        column = new QWidget;
        column->setObjectName(QStringLiteral("drawerColumn"));
        column->setStyleSheet(QStringLiteral("#drawerColumn { background: transparent; }"));
        body = new QVBoxLayout(column);
        body->setContentsMargins(16, 24, 16, 16);
        body->setSpacing(0);
        scroll->setWidget(column);
        outer->addWidget(scroll);
    }

    auto* header = brandHeader(column);
    if (drawer) {
        body->addWidget(header);
        body->addSpacing(16);
    } else {
        auto* wrap = new QVBoxLayout;
        wrap->setContentsMargins(24, 24, 24, 16);
        wrap->addWidget(header);
        body->addLayout(wrap);
        body->addSpacing(24);
    }

    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(drawer ? 0 : 16, 0, drawer ? 0 : 16, 0);
    entries->setSpacing(4);
    struct Entry {
        QString label;
        char32_t icon;
        int filter;
    };
    const Entry table[] = {
        {QStringLiteral("全部项目"), drawer ? icons::list : icons::listAlt, 0},
        {QStringLiteral("收藏的项目"), icons::starOutline, 1},
        {QStringLiteral("归档的项目"), icons::archiveOutlined, 2},
        {QStringLiteral("设置"), icons::settingsOutlined, -1},
    };
    for (const Entry& entry : table) {
        auto* item = new SidebarNavItem(entry.label, entry.icon, nullptr, false, column);
        const int filter = entry.filter;
        connect(item, &QAbstractButton::clicked, this, [this, filter] {
            if (filter < 0) {
                if (openSettings_)
                    openSettings_();
            } else if (select_) {
                select_(filter, std::nullopt);
            }
        });
        entries->addWidget(item);
        entries_.append(item);
    }
    body->addLayout(entries);
    body->addSpacing(24);

    tagHeader_ = new QWidget(column);
    auto* headerRow = new QHBoxLayout(tagHeader_);
    headerRow->setContentsMargins(drawer ? 0 : 24, 0, drawer ? 0 : 16, 0);
    headerRow->setSpacing(0);
    headerRow->addWidget(new TextLabel(QStringLiteral("#标签"), AppTypography::labelMedium.withWeight(700),
                                       ColorRef(&AppPalette::textSecondary), tagHeader_));
    headerRow->addSpacing(8);
    countChip_ = new StatusChip(QStringLiteral("0"), std::nullopt, ColorRef(&AppPalette::primary), false, tagHeader_);
    headerRow->addWidget(countChip_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    if (!drawer) {
        collapse_ = new IconButton(icons::keyboardArrowUpRounded, QStringLiteral("收起标签"),
                                   &AppPalette::textSecondary, tagHeader_);
        collapse_->setSizes(40, 20);
        connect(collapse_, &QAbstractButton::clicked, this, [] { tagsExpanded().setValue(!tagsExpanded().value()); });
        headerRow->addWidget(collapse_);
    } else {
        tagHeader_->setMinimumHeight(40);
    }
    body->addWidget(tagHeader_);

    auto* tagColumn = new QWidget;
    tagColumn->setAutoFillBackground(false);
    tagList_ = new QVBoxLayout(tagColumn);
    tagList_->setSpacing(4);
    if (drawer) {
        body->addSpacing(8);
        tagList_->setContentsMargins(0, 0, 0, 0);
        body->addWidget(tagColumn);
        body->addStretch(1);
        tagArea_ = tagColumn;
    } else {
        tagList_->setContentsMargins(16, 8, 16, 16);
        QScrollArea* scroll = makeScrollArea(this);
        scroll->setObjectName(QStringLiteral("sidebarTagArea"));
        tagColumn->setObjectName(QStringLiteral("sidebarTagColumn"));
        tagColumn->setStyleSheet(QStringLiteral("#sidebarTagColumn { background: transparent; }"));
        scroll->setWidget(tagColumn);
        body->addWidget(scroll, 1);
        tagArea_ = scroll;
        auto* filler = new QWidget(this);  // holds the height while the tags are collapsed
        filler->setObjectName(QStringLiteral("collapsedFiller"));
        body->addWidget(filler, 1);
        auto applyExpanded = [this, filler](bool expanded) {
            tagArea_->setVisible(expanded);
            filler->setVisible(!expanded);
            collapse_->setCode(expanded ? icons::keyboardArrowUpRounded : icons::keyboardArrowDownRounded);
            collapse_->setToolTip(expanded ? QStringLiteral("收起标签") : QStringLiteral("展开标签"));
        };
        applyExpanded(tagsExpanded().value());
        connect(&tagsExpanded(), &TagsExpanded::changed, this, applyExpanded);
    }

    if (items_)
        connect(items_, &ItemListState::changed, this, [this] { tagUpdate_.request(); });
    rebuildTags();
    restyleSelection();
    onThemeChange(this, [this] { update(); });
}

void SidebarContent::setSelection(int listFilter, std::optional<qint64> selectedTagId)
{
    listFilter_ = listFilter;
    selectedTagId_ = selectedTagId;
    restyleSelection();
}

SidebarContent::ShownTags SidebarContent::shownTagsNow() const
{
    ShownTags shown;
    shown.tags = items_ ? tagsWithItems(items_->tags()) : QList<TagRecord>();
    shown.loading = shown.tags.isEmpty() && items_ && items_->isLoading();
    return shown;
}

bool SidebarContent::ShownTags::operator==(const ShownTags& other) const
{
    if (loading != other.loading || tags.size() != other.tags.size())
        return false;
    for (qsizetype i = 0; i < tags.size(); ++i)
        if (tags[i].id != other.tags[i].id || tags[i].name != other.tags[i].name
            || tags[i].itemCount != other.tags[i].itemCount)
            return false;
    return true;
}

void SidebarContent::rebuildTags()
{
    while (QLayoutItem* item = tagList_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    tagRows_.clear();
    tagRowIds_.clear();
    loadingRow_ = nullptr;
    shownTags_ = shownTagsNow();
    const QList<TagRecord>& shown = shownTags_.tags;
    countChip_->setLabel(QString::number(shown.size()));
    if (shownTags_.loading) {
        loadingRow_ = loadingRow(tagList_->parentWidget());
        tagList_->addWidget(loadingRow_);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const TagRecord& tag = shown[i];
        auto* marker = new TagCountMarker(i, tag.itemCount, nullptr);
        auto* row = new SidebarNavItem(tag.name, icons::tag, marker, false, tagList_->parentWidget());
        const std::optional<qint64> id = tag.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (select_)
                select_(3, id);
        });
        tagList_->addWidget(row);
        tagRows_.append(row);
        tagRowIds_.append(id);
    }
    tagList_->addStretch(1);
    restyleSelection();
}

void SidebarContent::restyleSelection()
{
    for (int i = 0; i < entries_.size(); ++i) {
        const bool on = i < 3 && listFilter_ == i;
        if (entries_[i]->isSelected() != on)
            entries_[i]->setItemSelected(on);
    }
    for (int i = 0; i < tagRows_.size(); ++i) {
        const bool on = listFilter_ == 3 && selectedTagId_ && tagRowIds_[i] == selectedTagId_;
        if (tagRows_[i]->isSelected() != on)
            tagRows_[i]->setItemSelected(on);
    }
}

QString SidebarContent::tagCountChipText() const { return countChip_->label(); }
bool SidebarContent::isLoadingRowShown() const { return loadingRow_ != nullptr; }
bool SidebarContent::isTagAreaShown() const { return form_ == Form::drawer || tagsExpanded().value(); }

void SidebarContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteOf(this).backgroundCard);
}

Sidebar::Sidebar(ItemListState* items, int listFilter, std::optional<qint64> selectedTagId, SelectListAction select,
                 std::function<void()> openSettings, QWidget* parent)
    : SidebarContent(Form::sidebar, items, listFilter, selectedTagId, std::move(select), std::move(openSettings),
                     parent)
{
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(kWidth);
}

SidebarDrawer::SidebarDrawer(ItemListState* items, int listFilter, std::optional<qint64> selectedTagId,
                             SelectListAction select, std::function<void()> openSettings, QWidget* parent)
    : SidebarContent(Form::drawer, items, listFilter, selectedTagId, std::move(select), std::move(openSettings), parent)
{
    setObjectName(QStringLiteral("SidebarDrawer"));
}

}  // namespace tamsora
