/*
 * Shows the change log of one vault item in a dialog: a header with the item's name and the number
 * of records, and below it one of four pages for loading, error, empty or list. loadItemHistory()
 * fetches the decrypted entries in a coroutine and stores the outcome in loading_, error_ and
 * entries_; render() then picks the page that body() derives from these three. Any change to them
 * has to be followed by render(). For the list, each entry becomes a row with an action chip, a
 * field name, a time and, where the values differ, an old and new value that can be masked. The
 * free functions turn the raw codes and times of an entry into display text.
 */
#include "vault_ui/history/ItemHistoryDialog.h"

#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "platform/ErrorText.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/Badges.h"
#include "shell/design/ChoiceTile.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tamsora {

namespace {

// Used for both the card and the surface drawn over it. With two different values the card's
// corners would show behind the surface.
constexpr double kSurfaceRadius = 24;
constexpr int kSidePadding = 24;

const QString kMissingState = QStringLiteral("无法获取应用上下文");

// A 1 px line in the divider colour.
class DividerLine : public QWidget {
public:
    explicit DividerLine(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(1);
        // The colour is read from the palette at each paint, so a repaint is enough to follow a
        // theme change.
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), paletteOf().divider);
    }
};

// The dialog's own background, drawn over the card with the card's corners.
class DialogSurface : public RoundedSurface {
public:
    explicit DialogSurface(QWidget* parent = nullptr)
        : RoundedSurface(&AppPalette::backgroundOverlay, kSurfaceRadius, parent)
    {}
};

// The label a table gives `code`, or none for a code it does not know.
std::optional<QString> labelIn(const QHash<QString, QString>& labels, const QString& code)
{
    // An unknown code gives no value rather than an empty string, which lets callers fall back to
    // the raw code.
    const auto it = labels.constFind(code);
    if (it == labels.constEnd())
        return std::nullopt;
    return *it;
}

// Pads with a zero to two places: 7 becomes "07" and 12 stays "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

std::optional<QString> HistoryActionLabels::find(const QString& code)
{
    // Built on the first call and shared from then on. The keys are upper case and the lookup is
    // case-sensitive, so callers upper-case the code first.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("CREATE"), QStringLiteral("创建")},
        {QStringLiteral("UPDATE"), QStringLiteral("修改")},
        {QStringLiteral("DELETE"), QStringLiteral("删除")},
        {QStringLiteral("RESTORE"), QStringLiteral("恢复")},
        {QStringLiteral("FAVORITE"), QStringLiteral("收藏")},
        {QStringLiteral("UNFAVORITE"), QStringLiteral("取消收藏")},
        {QStringLiteral("ARCHIVE"), QStringLiteral("归档")},
        {QStringLiteral("UNARCHIVE"), QStringLiteral("取消归档")},
    };
    return labelIn(labels, code);
}

std::optional<QString> HistoryFieldLabels::find(const QString& code)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("USERNAME"), QStringLiteral("用户名")},
        {QStringLiteral("PASSWORD"), QStringLiteral("密码")},
        {QStringLiteral("URL"), QStringLiteral("网址")},
        {QStringLiteral("EMAIL"), QStringLiteral("邮箱")},
        {QStringLiteral("PHONE"), QStringLiteral("电话")},
        {QStringLiteral("NOTE"), QStringLiteral("备注")},
        {QStringLiteral("TOTP"), QStringLiteral("一次性口令")},
        {QStringLiteral("CARD_NUMBER"), QStringLiteral("卡号")},
        {QStringLiteral("CARD_EXPIRY"), QStringLiteral("有效期")},
        {QStringLiteral("CARD_CVV"), QStringLiteral("安全码")},
        {QStringLiteral("CARD_PIN"), QStringLiteral("PIN 码")},
        {QStringLiteral("SSH_PRIVATE_KEY"), QStringLiteral("SSH 私钥")},
        {QStringLiteral("RECOVERY_CODE"), QStringLiteral("恢复代码")},
        {QStringLiteral("SECURITY_QUESTION"), QStringLiteral("安全问题")},
        {QStringLiteral("API_KEY"), QStringLiteral("API 密钥")},
        {QStringLiteral("CUSTOM"), QStringLiteral("自定义字段")},
    };
    return labelIn(labels, code);
}

QString historyActionText(const QString& action)
{
    // Only the lookup uses the upper-case form. "update" finds the label of UPDATE, while a code
    // without a label is shown exactly as it arrived.
    return HistoryActionLabels::find(action.toUpper()).value_or(action);
}

QString historyFieldText(const PasswordItemLogOut& entry)
{
    const QString& type = entry.optFieldType();
    // Falls back in two stages: an unknown type is shown as its raw code, and an entry without a
    // type becomes the generic "项目".
    QString label = HistoryFieldLabels::find(type.toUpper()).value_or(type);
    if (label.isEmpty())
        label = QStringLiteral("项目");
    const QString& newName = entry.optFieldNewName();
    const QString& oldName = entry.optFieldOldName();
    // The new name wins, so a renamed field appears under its current name; the old name serves
    // entries that have no new one. A PASSWORD field newly named "Mail" reads "密码 · Mail".
    if (!newName.isEmpty())
        label += QStringLiteral(" · ") + newName;
    else if (!oldName.isEmpty())
        label += QStringLiteral(" · ") + oldName;
    return label;
}

QString historyTimeText(qint64 createdAt)
{
    // Zero and negative times count as missing and give a dash, as does a time that Qt cannot
    // represent further down.
    if (createdAt < 1)
        return QStringLiteral("—");
    // Accepts seconds as well as milliseconds and tells them apart by size. 1'700'000'000 is below
    // the limit and is multiplied by 1000, while 1'700'000'000'000 is taken as it is. The limit
    // itself counts as seconds; times 1000 it is 10^15, well within qint64.
    constexpr qint64 kMillisecondsFrom = 1'000'000'000'000;
    const qint64 ms = createdAt <= kMillisecondsFrom ? createdAt * 1000 : createdAt;
    // Shown in the time zone of the machine, so the same entry can read differently on two
    // devices.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    if (!at.isValid())
        return QStringLiteral("—");
    const QDate d = at.date();
    const QTime t = at.time();
    return QString::number(d.year()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u' '
           + twoDigits(t.hour()) + u':' + twoDigits(t.minute());
}

// Picks the accent for the chip and for the arrow between the values. Codes other than DELETE and
// CREATE, unknown ones included, get the primary colour. The result names a palette member, not a
// finished colour.
AppPalette::Token historyEntryColor(const QString& action)
{
    const QString code = action.toUpper();
    if (code == QStringLiteral("DELETE"))
        return &AppPalette::error;
    if (code == QStringLiteral("CREATE"))
        return &AppPalette::success;
    return &AppPalette::primary;
}

// ---- HistoryValueLine

HistoryValueLine::HistoryValueLine(std::optional<QString> label, QString value, AppPalette::Token color, bool sensitive,
                                   QWidget* parent)
    : QWidget(parent), text_(std::move(value)), sensitive_(sensitive)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The label is optional because the new value already has its caption in the arrow row of
    // HistoryValueChange.
    if (label) {
        label_ = new TextLabel(*label, AppTypography::bodySmall, ColorRef(&AppPalette::textTertiary), this);
        column->addWidget(label_);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    value_ = new TextLabel(QString(), AppTypography::mono, ColorRef(color), this);
    value_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(value_, 1);
    // An empty value has nothing to reveal, so it gets no button even when it is sensitive.
    // refresh() therefore tests reveal_ before using it.
    if (sensitive_ && !text_.isEmpty()) {
        reveal_ = new IconButton(icons::visibilityOutlined, QStringLiteral("显示明文"),
                                 ColorRef(&AppPalette::textSecondary), this);
        reveal_->setSizes(28, 18);
        connect(reveal_, &QAbstractButton::clicked, this, [this] { setRevealed(!revealed_); });
        row->addWidget(reveal_, 0, Qt::AlignTop);
    }
    column->addLayout(row);
    // Fills in the text, which was left empty above. It must come after the reveal button is
    // created so that its icon is set too.
    refresh();
}

// Affects this line alone: the old and the new value of a change are revealed separately.
void HistoryValueLine::setRevealed(bool revealed)
{
    revealed_ = revealed;
    refresh();
}

void HistoryValueLine::refresh()
{
    // The mask is a fixed text, so it does not give away how long the value is. Wrapping and the
    // line limit are set in both branches, because the same label goes back and forth between
    // them.
    if (isMasked()) {
        value_->setWordWrap(false);
        value_->setMaxLines(1);
        value_->setText(kMask);
    } else {
        value_->setWordWrap(true);
        value_->setMaxLines(3);
        // A placeholder stands for an empty value, so a field that was filled or cleared still
        // shows two readable sides.
        value_->setText(text_.isEmpty() ? QStringLiteral("（空）") : text_);
    }
    if (reveal_) {
        // Icon and tooltip describe what the next click does, not the current state.
        reveal_->setCode(revealed_ ? icons::visibilityOffOutlined : icons::visibilityOutlined);
        reveal_->setToolTip(revealed_ ? QStringLiteral("隐藏明文") : QStringLiteral("显示明文"));
    }
    // A revealed value can take up to three lines where the mask takes one, so the layouts above
    // must ask for the height again.
    updateGeometry();
}

// ---- HistoryValueChange

HistoryValueChange::HistoryValueChange(const QString& oldValue, const QString& newValue, AppPalette::Token color,
                                       bool sensitive, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    old_ = new HistoryValueLine(QStringLiteral("旧值"), oldValue, &AppPalette::textTertiary, sensitive, this);
    column->addWidget(old_);

    auto* arrowRow = new QHBoxLayout;
    arrowRow->setContentsMargins(0, 0, 0, 0);
    arrowRow->setSpacing(4);
    arrowRow->addWidget(new IconView(icons::arrowDownward, 14, color, this), 0, Qt::AlignVCenter);
    arrowRow->addWidget(new TextLabel(QStringLiteral("新值"), AppTypography::bodySmall, ColorRef(color), this), 0,
                        Qt::AlignVCenter);
    // The lock marks the change as sensitive even after its values have been revealed.
    if (sensitive) {
        lock_ = new IconView(icons::lockOutline, 14, &AppPalette::textTertiary, this);
        arrowRow->addWidget(lock_, 0, Qt::AlignVCenter);
    }
    arrowRow->addStretch(1);
    column->addLayout(arrowRow);

    new_ = new HistoryValueLine(std::nullopt, newValue, &AppPalette::textPrimary, sensitive, this);
    column->addWidget(new_);
    // Only the background painted here needs this: paintEvent() reads the palette anew each time.
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void HistoryValueChange::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    paintRoundedSurface(p, QRectF(rect()), pal.backgroundSunken, 10, pal.border);
}

// ---- ItemHistoryEntry

ItemHistoryEntry::ItemHistoryEntry(const PasswordItemLogOut& entry, QWidget* parent) : QWidget(parent)
{
    // One colour for the whole entry, so the chip and the arrow of the change below it match.
    const AppPalette::Token color = historyEntryColor(entry.action());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSidePadding, 14, kSidePadding, 14);
    column->setSpacing(10);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    badge_ = new StatusChip(historyActionText(entry.action()), std::nullopt, ColorRef(color), false, this);
    row->addWidget(badge_, 0, Qt::AlignTop);
    field_ = new TextLabel(historyFieldText(entry), AppTypography::bodyMedium.withWeight(500),
                           ColorRef(&AppPalette::textPrimary), this);
    field_->setWordWrap(true);
    field_->setMaxLines(2);
    // The field name takes the spare width and wraps to two lines, while the time next to it keeps
    // its own width.
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(field_, 1, Qt::AlignTop);
    time_ = new TextLabel(historyTimeText(entry.createdAt()), AppTypography::bodySmall,
                          ColorRef(&AppPalette::textTertiary), this);
    time_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(time_, 0, Qt::AlignTop);
    column->addLayout(row);

    // A missing value counts as empty. An entry with neither value, or with the same value twice,
    // shows no change box, which suits actions that alter no field.
    const QString oldValue = entry.optFieldOldValue().value_or(QString());
    const QString newValue = entry.optFieldNewValue().value_or(QString());
    if (oldValue != newValue) {
        // An entry that does not say whether it is encrypted is treated as not sensitive, so its
        // values are shown without a mask.
        change_ = new HistoryValueChange(oldValue, newValue, color, entry.isEncrypted().value_or(false), this);
        column->addWidget(change_);
    }
}

// ---- ItemHistoryDialog

ItemHistoryDialog::ItemHistoryDialog(QWidget* context, qint64 itemId, QString itemName)
    : OverlayDialog(context, kMaxWidth, true), context_(context), itemId_(itemId), itemName_(std::move(itemName))
{
    setObjectName(QStringLiteral("itemHistoryDialog"));
    setWindowTitle(QStringLiteral("变更日志"));
    setCardRadius(kSurfaceRadius);
    // No padding, so the surface fills the card and the divider under the header runs from edge to
    // edge.
    setCardPadding(QMargins());

    surface_ = new DialogSurface;
    contentLayout()->addWidget(surface_);
    auto* column = new QVBoxLayout(surface_);
    // Room at the bottom keeps the scrolled list clear of the rounded corners.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSidePadding, 20, 12, 12);
    header->setSpacing(12);
    header->addWidget(new TintedIconBox(icons::history, {40, 22, 12, ColorRef(&AppPalette::primary),
                                                         ColorRef(&AppPalette::primarySubtle)}),
                      0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    title_ = new TextLabel(QStringLiteral("变更日志"), AppTypography::titleSmall.withWeight(600));
    titles->addWidget(title_);
    subtitle_ = new TextLabel(QString(), AppTypography::bodySmall, ColorRef(&AppPalette::textSecondary));
    subtitle_->setWordWrap(true);
    subtitle_->setMaxLines(2);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    close_ = new IconButton(icons::close, QStringLiteral("关闭"), ColorRef(&AppPalette::textSecondary));
    close_->setSizes(40, 22);
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(new DividerLine);

    // Body.
    stack_ = new QStackedWidget;
    loadingPage_ = new LoadingPanel;
    stack_->addWidget(loadingPage_);

    errorPage_ = new QWidget;
    {
        auto* errorColumn = new QVBoxLayout(errorPage_);
        errorColumn->setContentsMargins(kSidePadding, 24, kSidePadding, 24);
        errorColumn->setSpacing(0);
        errorColumn->addStretch(1);
        errorColumn->addWidget(new IconView(icons::errorOutline, 48, &AppPalette::error), 0, Qt::AlignHCenter);
        errorColumn->addSpacing(12);
        auto* errorTitle = new TextLabel(QStringLiteral("加载变更日志失败"), AppTypography::titleSmall);
        errorTitle->setAlignment(Qt::AlignHCenter);
        errorColumn->addWidget(errorTitle, 0, Qt::AlignHCenter);
        errorColumn->addSpacing(8);
        errorMessage_ = new TextLabel(QString(), AppTypography::bodySmall, ColorRef(&AppPalette::textSecondary));
        errorMessage_->setWordWrap(true);
        errorMessage_->setAlignment(Qt::AlignHCenter);
        errorColumn->addWidget(errorMessage_);
        errorColumn->addSpacing(16);
        retry_ = new QPushButton(QStringLiteral("重试"));
        retry_->setIcon(AppIcons::icon(icons::refresh, ColorRef(&AppPalette::primary)));
        styleSecondaryButton(retry_, 40);
        // The button can be clicked only while the error page is up. A load begins by switching to
        // the loading page, so a second click cannot start another one alongside it.
        connect(retry_, &QPushButton::clicked, this, [this] { loadItemHistory(); });
        errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
        errorColumn->addStretch(1);
    }
    stack_->addWidget(errorPage_);

    emptyPage_ = new MessagePanel(QStringLiteral("暂无变更记录"), QStringLiteral("该项目创建后还没有产生字段级变更。"),
                                  icons::historyToggleOff);
    stack_->addWidget(emptyPage_);

    listArea_ = makeScrollArea();
    listArea_->setObjectName(QStringLiteral("historyListArea"));
    stack_->addWidget(listArea_);
    column->addWidget(stack_, 1);

    // The order counts: the surface gets its height, render() sets the header and the first page,
    // and then the load starts. The coroutine runs at once up to its first suspension and uses the
    // widgets built above.
    fitHeight();
    render();
    loadItemHistory();
}

bool ItemHistoryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The base class places the card when the window resizes; the height it takes from the
    // content must be the new one by then.
    if (event->type() == QEvent::Resize && context_ && watched == context_->window())
        fitHeight();
    return OverlayDialog::eventFilter(watched, event);
}

void ItemHistoryDialog::fitHeight()
{
    QWidget* window = context_ ? context_->window() : nullptr;
    // Without a window to measure, 800 px stands in for its height. The result is cut to whole
    // pixels and never negative.
    const int windowHeight = window ? window->height() : 800;
    surface_->setFixedHeight(std::max(0, int(windowHeight * kHeightShare)));
}

// Prefers the list state of the workspace around the context widget, then the one of the app's
// current context. The result can be null, which loadItemHistory() turns into an error message.
ItemListState* ItemHistoryDialog::itemListState() const
{
    if (context_)
        if (VaultWorkspace* workspace = VaultWorkspace::enclosing(context_))
            if (ItemListState* items = workspace->itemListState())
                return items;
    AppContext* context = appNavigatorKey().currentContext();
    return context ? context->itemListState : nullptr;
}

QCoro::Task<void> ItemHistoryDialog::loadItemHistory()
{
    // The caller drops the returned task, which does not stop the coroutine, so it can outlive the
    // dialog. After the wait, no member may be touched until this pointer has been checked.
    QPointer<ItemHistoryDialog> self(this);
    loading_ = true;
    // Clears the message of an earlier attempt, so a retry that succeeds does not land on the
    // error page again.
    error_.reset();
    render();

    QString failure;
    try {
        ItemListState* items = itemListState();
        // Thrown so that a missing state takes the same path as a failed fetch, with the same
        // error page and retry button.
        if (!items)
            throw std::runtime_error(kMissingState.toStdString());
        auto fetching = items->fetchDecryptedHistory(itemId_);
        QList<PasswordItemLogOut> entries = co_await std::move(fetching);
        if (!self)
            co_return;
        entries_ = std::move(entries);
        // Must be cleared before render(): body() looks at loading_ first and would keep the
        // loading page up.
        loading_ = false;
        render();
        co_return;
    } catch (...) {
        // Only a local variable is set here, since the exception may arrive after the dialog is
        // gone. The members follow once `self` has been checked.
        failure = tamsora::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Removes the prefix wherever it occurs in the text, leaving the message itself for the user.
    error_ = failure.remove(QStringLiteral("Exception: "));
    loading_ = false;
    render();
}

// The order of the tests is the priority: a running load hides everything else, and an error hides
// entries left from an earlier load. An empty list is reported only after a load that succeeded.
ItemHistoryDialog::Body ItemHistoryDialog::body() const
{
    if (loading_)
        return Body::loading;
    if (error_)
        return Body::error;
    if (entries_.isEmpty())
        return Body::empty;
    return Body::list;
}

QList<ItemHistoryEntry*> ItemHistoryDialog::entryViews() const
{
    // There is no content widget until a list has been shown for the first time.
    if (!listContent_)
        return {};
    // Searches direct children only; the dividers between the rows are skipped by type. The views
    // come in the order they were created, which is that of entries_.
    return listContent_->findChildren<ItemHistoryEntry*>(QString(), Qt::FindDirectChildrenOnly);
}

void ItemHistoryDialog::render()
{
    // Counts zero during a load, so the header does not show the number from an earlier load as if
    // it were current.
    const qsizetype n = loading_ ? 0 : entries_.size();
    const QString count = QStringLiteral("共 %1 条记录").arg(n);
    subtitle_->setText(itemName_.isEmpty() ? count : itemName_ + QStringLiteral(" · ") + count);

    switch (body()) {
    case Body::loading:
        stack_->setCurrentWidget(loadingPage_);
        return;
    case Body::error:
        errorMessage_->setText(*error_);
        stack_->setCurrentWidget(errorPage_);
        return;
    case Body::empty:
        stack_->setCurrentWidget(emptyPage_);
        return;
    case Body::list:
        break;
    }
    // The list is built anew for every load: each line starts masked again.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("historyEntries"));
    // The selector names this one widget, so the transparent background is not passed on to the
    // entries inside it.
    content->setStyleSheet(QStringLiteral("#historyEntries { background: transparent; }"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 8);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        // A line goes before each entry but the first, so three entries get two lines and none
        // hangs below the last.
        if (i > 0)
            rows->addWidget(new DividerLine(content));
        rows->addWidget(new ItemHistoryEntry(entries_[i], content));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // page.
    rows->addStretch(1);
    listArea_->setWidget(content);  // deletes the previous list
    // Must follow setWidget(): the widget listContent_ pointed to before has just been deleted,
    // and entryViews() reads this pointer.
    listContent_ = content;
    stack_->setCurrentWidget(listArea_);
}

void showItemHistoryDialog(QWidget* context, qint64 itemId, const QString& itemName)
{
    auto* dialog = new ItemHistoryDialog(context, itemId, itemName);
    // The dialog owns itself from here on: open() returns at once and closing deletes it, even
    // while a load is still running.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace tamsora
