#include "shell/design/AppIcons.h"

#include "platform/Log.h"

#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QSet>

#include <algorithm>

// Resources of a static library must be registered by name from outside any namespace.
static void initShellDesignResources() { Q_INIT_RESOURCE(shell_design); }

namespace tamsora {

namespace {

const QList<IconEntry> kEntries = {
    {0xE03A, 0xE192, "access_time", "access_time", false},
    {0xE040, 0xE84F, "account_balance", "account_balance", false},
    {0xE041, 0xE850, "account_balance_wallet", "account_balance_wallet", false},
    {0xE042, 0xE851, "account_box", "account_box", false},
    {0xE047, 0xE145, "add", "add", false},
    {0xE07E, 0xEB3D, "all_inclusive", "all_inclusive", false},
    {0xE084, 0xF1CD, "anchor", "anchor", false},
    {0xE091, 0xE149, "archive", "archive", false},
    {0xE092, 0xE5C4, "arrow_back", "arrow_back", true},
    {0xE097, 0xE5DB, "arrow_downward", "arrow_downward", false},
    {0xE0A3, 0xE85B, "aspect_ratio", "aspect_ratio", false},
    {0xE0B2, 0xE227, "attach_money", "attach_money", false},
    {0xE0B7, 0xE65F, "auto_awesome", "auto_awesome", false},
    {0xE0C8, 0xEA67, "badge", "badge", false},
    {0xE0EF, 0xE865, "book", "book", false},
    {0xE122, 0xE935, "calendar_today", "calendar_today", false},
    {0xE139, 0xE5C9, "cancel", "cancel", false},
    {0xE13F, 0xE8F7, "card_membership", "card_membership", false},
    {0xE148, 0xE574, "category", "category", false},
    {0xE156, 0xE5CA, "check", "check", false},
    {0xE159, 0xE86C, "check_circle", "check_circle", false},
    {0xE15A, 0xE92D, "check_circle_outline", "check_circle_outline", false},
    {0xE15F, 0xE5CC, "chevron_right", "chevron_right", true},
    {0xE160, 0xEB41, "child_care", "child_care", false},
    {0xE168, 0xE14C, "clear", "clear", false},
    {0xE16A, 0xE5CD, "close", "close", false},
    {0xE185, 0xE30A, "computer", "computer", false},
    {0xE190, 0xE14D, "content_copy", "content_copy", false},
    {0xE19F, 0xE870, "credit_card", "credit_card", false},
    {0xE1BB, 0xE92E, "delete_outline", "delete_outline", false},
    {0xE1CC, 0xE337, "devices_other", "devices_other", false},
    {0xE1D7, 0xE531, "directions_car", "directions_car", false},
    {0xE1E3, 0xF230, "disabled_by_default", "disabled_by_default", false},
    {0xE1E5, 0xE875, "dns", "dns", false},
    {0xE21A, 0xE3C9, "edit", "edit", false},
    {0xE22A, 0xE0BE, "email", "email", false},
    {0xE238, 0xE001, "error_outline", "error_outline", false},
    {0xE23E, 0xE878, "event", "event", false},
    {0xE287, 0xE90D, "fingerprint", "fingerprint", false},
    {0xE2EA, 0xE9B0, "grid_view", "grid_view", false},
    {0xE30B, 0xE8FD, "help_outline", "help_outline", true},
    {0xE314, 0xE889, "history", "history", false},
    {0xE316, 0xF17D, "history_toggle_off", "history_toggle_off", false},
    {0xE327, 0xEA5B, "hourglass_top", "hourglass_top", false},
    {0xE33D, 0xE88F, "info_outline", "info_outline", false},
    {0xE366, 0xE894, "language", "language", false},
    {0xE367, 0xE31E, "laptop", "laptop", false},
    {0xE369, 0xE320, "laptop_mac", "laptop_mac", false},
    {0xE380, 0xE157, "link", "link", false},
    {0xE384, 0xE896, "list", "list", false},
    {0xE385, 0xE0EE, "list_alt", "list_alt", false},
    {0xE3AE, 0xE897, "lock", "lock", false},
    {0xE3B1, 0xE899, "lock_outline", "lock_outline", false},
    {0xE3B3, 0xE9BA, "logout", "logout", false},
    {0xE3C3, 0xE158, "mail", "mail", false},
    {0xE404, 0xE5D4, "more_vert", "more_vert", false},
    {0xE449, 0xE06F, "note", "note", false},
    {0xE45C, 0xE89E, "open_in_new", "open_in_new", true},
    {0xE491, 0xE7FD, "person", "person", false},
    {0xE4A2, 0xE0CD, "phone", "phone", false},
    {0xE4A3, 0xE324, "phone_android", "phone_android", false},
    {0xE4AA, 0xE325, "phone_iphone", "phone_iphone", false},
    {0xE514, 0xE5D5, "refresh", "refresh", false},
    {0xE534, 0xE8B3, "restore", "restore", false},
    {0xE542, 0xE328, "router", "router", false},
    {0xE567, 0xE8B6, "search", "search", false},
    {0xE569, 0xE32A, "security", "security", false},
    {0xE5F9, 0xE838, "star", "star", false},
    {0xE5FA, 0xE83A, "star_border", "star_border", false},
    {0xE5FD, 0xF06F, "star_outline", "star_outline", false},
    {0xE609, 0xE1DB, "storage", "storage", false},
    {0xE640, 0xE9EF, "tag", "tag", false},
    {0xE649, 0xE262, "text_fields", "text_fields", false},
    {0xE68B, 0xE169, "unarchive", "unarchive", false},
    {0xE699, 0xEF76, "verified", "verified", false},
    {0xE6BD, 0xE8F4, "visibility", "visibility", false},
    {0xE6BE, 0xE8F5, "visibility_off", "visibility_off", false},
    {0xE6C7, 0xE0DA, "vpn_key", "vpn_key", false},
    {0xEE32, 0xE84F, "account_balance_outlined", "account_balance", false},
    {0xEE3C, 0xE146, "add_box_outlined", "add_box", false},
    {0xEE53, 0xEF3D, "admin_panel_settings_outlined", "admin_panel_settings", false},
    {0xEE82, 0xE149, "archive_outlined", "archive", false},
    {0xEEF9, 0xE3AB, "brightness_6_outlined", "brightness_6", false},
    {0xEF37, 0xE574, "category_outlined", "category", false},
    {0xEF7F, 0xE14D, "content_copy_outlined", "content_copy", false},
    {0xEF82, 0xE14F, "content_paste_outlined", "content_paste", false},
    {0xEFAE, 0xE873, "description_outlined", "description", false},
    {0xEFB2, 0xE30C, "desktop_windows_outlined", "desktop_windows", false},
    {0xEFBB, 0xE1B1, "devices_outlined", "devices", false},
    {0xF05B, 0xE2C4, "file_download_outlined", "file_download", false},
    {0xF05D, 0xE2C6, "file_upload_outlined", "file_upload", false},
    {0xF0D9, 0xF233, "groups_outlined", "groups", false},
    {0xF16C, 0xE0EE, "list_alt_outlined", "list_alt", false},
    {0xF24F, 0xE40A, "palette_outlined", "palette", false},
    {0xF25E, 0xF042, "password_outlined", "password", false},
    {0xF290, 0xE324, "phone_android_outlined", "phone_android", false},
    {0xF2BC, 0xEA17, "policy_outlined", "policy", false},
    {0xF2D0, 0xF0DC, "privacy_tip_outlined", "privacy_tip", false},
    {0xF353, 0xF05B, "sell_outlined", "sell", false},
    {0xF36E, 0xE8B8, "settings_outlined", "settings", false},
    {0xF379, 0xE9E0, "shield_outlined", "shield", false},
    {0xF44A, 0xE425, "timer_outlined", "timer", false},
    {0xF47D, 0xEF76, "verified_outlined", "verified", false},
    {0xF498, 0xE8EF, "view_list_outlined", "view_list", false},
    {0xF4A0, 0xE8F5, "visibility_off_outlined", "visibility_off", false},
    {0xF4A1, 0xE8F4, "visibility_outlined", "visibility", false},
    {0xF4AA, 0xE0DA, "vpn_key_outlined", "vpn_key", false},
    {0xF4AE, 0xF083, "warning_amber_outlined", "warning_amber", false},
    {0xF572, 0xE2EA, "arrow_back_ios_new_rounded", "arrow_back_ios_new", true},
    {0xF63B, 0xE5CC, "chevron_right_rounded", "chevron_right", true},
    {0xF647, 0xE5CD, "close_rounded", "close", false},
    {0xF66C, 0xE14D, "content_copy_rounded", "content_copy", false},
    {0xF695, 0xE92B, "delete_forever_rounded", "delete_forever", false},
    {0xF6A7, 0xE337, "devices_other_rounded", "devices_other", false},
    {0xF72F, 0xE90D, "fingerprint_rounded", "fingerprint", false},
    {0xF811, 0xE0C3, "import_export_rounded", "import_export", false},
    {0xF815, 0xE88F, "info_outline_rounded", "info_outline", false},
    {0xF82B, 0xE313, "keyboard_arrow_down_rounded", "keyboard_arrow_down", false},
    {0xF82E, 0xE316, "keyboard_arrow_up_rounded", "keyboard_arrow_up", false},
    {0xF83F, 0xE894, "language_rounded", "language", false},
    {0xF888, 0xE899, "lock_outline_rounded", "lock_outline", false},
    {0xF88B, 0xE9BA, "logout_rounded", "logout", false},
    {0xF8B6, 0xE5D2, "menu_rounded", "menu", false},
    {0xF0031, 0xE89E, "open_in_new_rounded", "open_in_new", true},
    {0xF006C, 0xE7FF, "person_outline_rounded", "person_outline", false},
    {0xF0071, 0xE7FD, "person_rounded", "person", false},
    {0xF00B8, 0xE8AC, "power_settings_new_rounded", "power_settings_new", false},
    {0xF013E, 0xE32A, "security_rounded", "security", false},
    {0xF01F5, 0xF0E2, "support_agent_rounded", "support_agent", false},
    {0xF0207, 0xE627, "sync_rounded", "sync", false},
    {0xF0216, 0xE9EF, "tag_rounded", "tag", false},
    {0xF02A0, 0xF083, "warning_amber_rounded", "warning_amber", false},
    {0xF02A1, 0xE002, "warning_rounded", "warning", false},
    {0xF04B7, 0xEB86, "add_card", "add_card", false},
    {0xF0542, 0xEAC7, "numbers", "numbers", false},
    {0xF0589, 0xEB8E, "terminal", "terminal", false},
    {0xF05A5, 0xEA81, "wechat", "wechat", false},
};

const QString kFontResource = QStringLiteral(":/tamsora/fonts/MaterialIcons-Regular.ttf");

struct FontState {
    bool tried = false;
    QString family;
};

FontState& fontState()
{
    static FontState state;
    return state;
}

void logUnknownOnce(char32_t code)
{
    static QMutex mutex;
    static QSet<char32_t> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(code))
        return;
    reported.insert(code);
    logWarning(QStringLiteral("图标未收录: 0x") + QString::number(static_cast<uint>(code), 16).toUpper());
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(char32_t code, ColorRef color) : code_(code), color_(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = color_.resolve();
        if (mode == QIcon::Disabled)
            c = withOpacity(c, c.alphaF() * 0.38);
        AppIcons::paint(*painter, rect, code_, c, painter->layoutDirection() == Qt::RightToLeft);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new GlyphIconEngine(code_, color_); }
    QString key() const override { return QStringLiteral("tamsora-glyph"); }

private:
    char32_t code_;
    ColorRef color_;
};

}  // namespace

bool AppIcons::ensureLoaded()
{
    FontState& state = fontState();
    if (state.tried)
        return !state.family.isEmpty();
    state.tried = true;
    initShellDesignResources();
    const int id = QFontDatabase::addApplicationFont(kFontResource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        logError(QStringLiteral("加载图标字体失败: ") + kFontResource);
        return false;
    }
    state.family = families.first();
    return true;
}

QString AppIcons::fontFamily()
{
    ensureLoaded();
    return fontState().family;
}

QFont AppIcons::font(double pixelSize)
{
    QFont f(fontFamily());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QList<IconEntry>& AppIcons::entries() { return kEntries; }

const IconEntry* AppIcons::find(char32_t code)
{
    static const QHash<char32_t, const IconEntry*> index = [] {
        QHash<char32_t, const IconEntry*> h;
        for (const auto& e : kEntries)
            h.insert(e.code, &e);
        return h;
    }();
    return index.value(code, nullptr);
}

std::optional<char32_t> AppIcons::glyphFor(char32_t code)
{
    if (const IconEntry* e = find(code))
        return e->glyph;
    return std::nullopt;
}

void AppIcons::paint(QPainter& painter, const QRectF& rect, char32_t code, const QColor& color, bool rightToLeft)
{
    const IconEntry* entry = find(code);
    if (!entry) {
        logUnknownOnce(code);
        return;
    }
    const double size = std::min(rect.width(), rect.height());
    if (size <= 0 || !ensureLoaded())
        return;
    const char32_t glyph = entry->glyph;
    const QString text = QString::fromUcs4(&glyph, 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(font(size));
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    if (rightToLeft && entry->mirrorsInRtl) {
        painter.translate(box.center());
        painter.scale(-1, 1);
        painter.translate(-box.center());
    }
    // The glyphs fill the em square: ascent is one em and descent zero.
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QPixmap AppIcons::pixmap(char32_t code, int size, const QColor& color, double devicePixelRatio, bool rightToLeft)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, size, size), code, color, rightToLeft);
    return pm;
}

QIcon AppIcons::icon(char32_t code, ColorRef color) { return QIcon(new GlyphIconEngine(code, std::move(color))); }

}  // namespace tamsora
