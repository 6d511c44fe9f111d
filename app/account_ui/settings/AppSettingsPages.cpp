/*
 * Builds the appearance, auto-start and about pages, each a column of settings sections inside a
 * common page frame. The appearance page writes the theme straight into the shared theme state and
 * listens to it for changes. The auto-start page loads its switch position asynchronously and
 * redraws its whole body from its own flags after each load or save. The about page shows
 * configuration values and offers copying, opening the web site and reading the agreements.
 */
#include "account_ui/settings/AppSettingsPages.h"

#include "account_ui/Agreements.h"
#include "account_ui/settings/SettingsParts.h"
#include "core/state/AppContext.h"
#include "core/state/ThemeState.h"
#include "platform/AppConfig.h"
#include "platform/ErrorText.h"
#include "platform/PlatformServices.h"
#include "platform/UrlOpener.h"
#include "shell/app/AutoStart.h"
#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/Settings.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "shell/design/ToggleSwitch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace tamsora {

namespace {

// The order is that of the entries in the drop-down: position 2 means dark. The result of
// appThemeModeIndex is used as a position in the same list, so both must change together.
constexpr AppThemeMode kThemeModes[] = {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark};

// The page must not have a layout yet, since a widget takes only one. The body goes to the frame,
// and the frame to the page's layout.
QWidget* framed(QWidget* page, QWidget* body, const QString& title)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(body, pageOptions(title));
    layout->addWidget(frame);
    return frame;
}

IconView* trailingIcon(char32_t icon)
{
    auto* view = new IconView(icon, 20, ColorRef(&AppPalette::textTertiary));
    return view;
}

// The explanatory card of the system page, tinted with the warning colour.
class NoteCard : public SurfaceCard {
public:
    NoteCard() : SurfaceCard(QMargins(16, 16, 16, 16))
    {
        setObjectName(QStringLiteral("NoteCard"));
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new IconView(icons::infoOutlineRounded, 20, ColorRef(&AppPalette::warning)), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new TextLabel(QStringLiteral("说明"), AppTypography::labelLarge.withWeight(700)));
        auto* text = new TextLabel(QStringLiteral("开启后，Tamsora将在系统启动时自动运行，方便您快速访问密"
                                                  "码库。此功能仅在桌面平台上可用。"),
                                   AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
        text->setWordWrap(true);
        texts->addWidget(text);
        // The stretch of 1 gives the texts all the width beside the icon, which the wrapped
        // paragraph needs.
        row->addLayout(texts, 1);
        setChild(content);
        // Fill and border are computed from the palette instead of being fixed colours. A dark
        // palette gets the stronger tint, 0.16 for the fill and 0.32 for the border, against 0.08
        // and 0.20 in a light one.
        setBackground(ColorRef([](const AppPalette& p) { return withOpacity(p.warning, p.isDark() ? 0.16 : 0.08); }));
        setBorderColor(ColorRef([](const AppPalette& p) { return withOpacity(p.warning, p.isDark() ? 0.32 : 0.20); }));
    }
};

}  // namespace

AppearanceSettingsPage::AppearanceSettingsPage(AppContext* context, QWidget* parent)
    : QWidget(parent), context_(context ? context : appNavigatorKey().currentContext())
{
    setObjectName(QStringLiteral("AppearanceSettingsPage"));
    // Without a context of its own or from the navigator there is no theme state; the page is
    // still built, shows position 0 and changes nothing.
    ThemeState* theme = context_ ? context_->themeState : nullptr;
    QStringList labels;
    for (AppThemeMode mode : kThemeModes)
        labels << appThemeModeLabel(mode);
    // The position is checked before it indexes the modes: with three of them 0 to 2 pass, while
    // -1 or 3 is ignored. The theme state is held as a plain pointer and must outlive the chooser.
    chooser_ = new SettingsDropDown(labels, theme ? appThemeModeIndex(theme->themeMode()) : 0, [theme](int position) {
        if (theme && position >= 0 && position < static_cast<int>(std::size(kThemeModes)))
            theme->setThemeMode(kThemeModes[position]);
    });
    auto* column = new SettingsColumn;
    column->add(new SettingsSection(
        QStringLiteral("显示偏好"), icons::paletteOutlined,
        {settingsRow(QStringLiteral("主题选择"), QStringLiteral("控制应用界面的明暗模式"), icons::brightness6Outlined,
                     {}, [&](SettingsRowOptions& o) { o.trailing = chooser_; })}));
    framed(this, column, QStringLiteral("外观"));
    // Keeps the chooser in step when the theme is changed elsewhere; with the page as context the
    // connection ends when the page is destroyed.
    if (theme)
        connect(theme, &ThemeState::changed, this,
                [this, theme] { chooser_->showPosition(appThemeModeIndex(theme->themeMode())); });
}

AutoStartPage::AutoStartPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AutoStartPage"));
    body_ = new SwappingBody;
    framed(this, body_, QStringLiteral("系统设置"));
    // The body must exist before this call. As loading_ starts out true, the first build shows the
    // loading panel, and the load that follows replaces it with the switch.
    rebuild();
    loadAutoStartSwitch();
}

void AutoStartPage::rebuild()
{
    // The old switch goes away with the old body, so the pointer is cleared first and stays null
    // for as long as the loading panel is shown.
    toggle_ = nullptr;
    QWidget* next = nullptr;
    if (loading_) {
        next = new LoadingPanel;
    } else {
        toggle_ = new ToggleSwitch(autoStartOn_);
        toggle_->setEnabled(!saving_);
        // The switch moves only once the choice was stored and applied.
        connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) {
            // Qt has already flipped the switch when clicked arrives. A press on a switch that is
            // off gives on = true; it is put back to off here, and the rebuild after a successful
            // save draws it as on. setChecked emits no clicked, so this does not call itself
            // again.
            toggle_->setChecked(!on);
            toggleAutoStart(on);
        });
        auto* column = new SettingsColumn;
        column->add(new SettingsSection(
            QStringLiteral("桌面集成"), icons::desktopWindowsOutlined,
            {settingsRow(QStringLiteral("开机自动启动"), QStringLiteral("系统启动时自动运行Tamsora"),
                         icons::powerSettingsNewRounded, {}, [&](SettingsRowOptions& o) { o.trailing = toggle_; })}));
        column->add(new NoteCard);
        next = column;
    }
    body_->showBody(next);
}

QCoro::Task<void> AutoStartPage::loadAutoStartSwitch()
{
    // The page can be destroyed while the coroutine waits, so no member may be touched after the
    // co_await until this pointer has been checked.
    const QPointer<AutoStartPage> self(this);
    bool on = true;
    try {
        on = co_await autoStartSwitchPosition();
    } catch (...) {
        // A position that cannot be read counts as on, the same value the member starts with.
        on = true;
    }
    if (!self)
        co_return;
    autoStartOn_ = on;
    loading_ = false;
    rebuild();
}

QCoro::Task<void> AutoStartPage::toggleAutoStart(bool on)
{
    // A call during a running save is dropped, not queued, so two saves never overlap on this
    // page.
    if (saving_)
        co_return;
    const QPointer<AutoStartPage> self(this);
    saving_ = true;
    if (toggle_)
        toggle_->setEnabled(false);
    bool done = false;
    QString failure;
    try {
        done = co_await setAutoStartEnabled(on);
    } catch (...) {
        // The current exception can be read only inside the handler, so its text is kept for the
        // message shown once the page is known to exist.
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    saving_ = false;
    // Three outcomes: an exception with its reason, a stored choice, and a plain refusal. An
    // exception with an empty text ends up in the last branch, because done is still false.
    if (!failure.isEmpty()) {
        settingsSnack(this, QStringLiteral("保存设置失败: ") + failure, ColorRef(&AppPalette::error));
    } else if (done) {
        autoStartOn_ = on;
        settingsSnack(this, on ? QStringLiteral("开机自动启动已启用") : QStringLiteral("开机自动启动已禁用"),
                      ColorRef(&AppPalette::primary));
    } else {
        settingsSnack(this, QStringLiteral("保存设置失败，请重试"));
    }
    // Draws the switch from autoStartOn_, which only a successful save changes, so after a failure
    // it shows the earlier position and can be pressed again.
    rebuild();
}

QString supportQqGroup() { return appConfig().text("supportQqGroup"); }

QString supportPhone() { return appConfig().text("supportPhone"); }

// Reduces the service address to scheme, host and port: with port 8443 and path /api/v1, the port
// stays and the path goes. An address without a host gives an empty string, which openWebsite
// reports as one it cannot open.
QString websiteAddress()
{
    const QUrl service(appConfig().serviceBaseUrl());
    if (!service.isValid() || service.host().isEmpty())
        return {};
    return service.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

AboutPage::AboutPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutPage"));
    auto* column = new SettingsColumn;
    // The version is a literal in this row and is not read from the build. The row has no tap
    // action, hence no chevron.
    column->add(
        new SettingsSection(QStringLiteral("应用信息"), icons::infoOutlineRounded,
                            {settingsRow(QStringLiteral("版本信息"), QStringLiteral("v1.3.0"), icons::tagRounded, {},
                                         [&](SettingsRowOptions& o) { o.showChevron = false; })}));
    column->add(new SettingsSection(
        QStringLiteral("联系与支持"), icons::supportAgentRounded,
        {settingsRow(
             QStringLiteral("QQ群"), supportQqGroup(), icons::groupsOutlined, [this] { copyQqGroup(); },
             [&](SettingsRowOptions& o) { o.trailing = trailingIcon(icons::contentCopyRounded); }),
         settingsRow(
             QStringLiteral("联系方式/微信"), supportPhone(), icons::phoneAndroidOutlined,
             [this] { copySupportPhone(); },
             [&](SettingsRowOptions& o) { o.trailing = trailingIcon(icons::contentCopyRounded); }),
         settingsRow(
             QStringLiteral("官网"), websiteAddress(), icons::languageRounded, [this] { openWebsite(); },
             [&](SettingsRowOptions& o) { o.trailing = trailingIcon(icons::openInNewRounded); })}));
    column->add(new SettingsSection(
        QStringLiteral("法律条款"), icons::policyOutlined,
        {settingsRow(QStringLiteral("用户协议"), QStringLiteral("查看用户协议"), icons::descriptionOutlined,
                     [this] { showAgreement(this, AgreementDocument::userAgreement); }),
         settingsRow(QStringLiteral("隐私政策"), QStringLiteral("查看隐私政策"), icons::privacyTipOutlined,
                     [this] { showAgreement(this, AgreementDocument::privacyPolicy); })}));
    framed(this, column, QStringLiteral("关于"));
}

// Finds a row at any depth by its exact visible title, so changing a title above also changes what
// callers must pass; the first match wins, and null means none.
SettingsRow* AboutPage::row(const QString& title) const
{
    for (SettingsRow* r : findChildren<SettingsRow*>())
        if (r->titleLabel()->text() == title)
            return r;
    return nullptr;
}

void AboutPage::copyQqGroup()
{
    // Contact numbers are not secrets: no wipe is scheduled.
    QGuiApplication::clipboard()->setText(supportQqGroup());
    settingsSnack(this, QStringLiteral("QQ群号码已复制到剪贴板"));
}

void AboutPage::copySupportPhone()
{
    QGuiApplication::clipboard()->setText(supportPhone());
    settingsSnack(this, QStringLiteral("手机号码已复制到剪贴板"));
}

void AboutPage::openWebsite()
{
    const QUrl address(websiteAddress());
    const std::shared_ptr<UrlOpener> opener = PlatformServices::urlOpener();
    // The tests run from left to right and stop at the first failure, so open is reached only with
    // an opener, an address and a positive canOpen. All four failures share one message.
    if (!opener || address.isEmpty() || !opener->canOpen(address) || !opener->open(address))
        settingsSnack(this, QStringLiteral("无法打开网址"));
}

}  // namespace tamsora
