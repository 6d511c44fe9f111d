#include "shell/design/AppTheme.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

namespace tamsora {

namespace {

QPalette makeQtPalette(const AppPalette& p)
{
    QPalette q;
    auto both = [&q](QPalette::ColorRole role, const QColor& c) {
        q.setColor(QPalette::Active, role, c);
        q.setColor(QPalette::Inactive, role, c);
    };
    both(QPalette::Window, p.backgroundBase);
    both(QPalette::WindowText, p.textPrimary);
    both(QPalette::Base, p.isDark() ? p.backgroundElevated : p.backgroundCard);
    both(QPalette::AlternateBase, p.backgroundSunken);
    both(QPalette::Text, p.textPrimary);
    both(QPalette::PlaceholderText, p.textTertiary);
    both(QPalette::Button, p.backgroundCard);
    both(QPalette::ButtonText, p.textPrimary);
    both(QPalette::BrightText, p.onError);
    both(QPalette::Highlight, p.primary);
    both(QPalette::HighlightedText, p.onPrimary);
    both(QPalette::Link, p.textLink);
    both(QPalette::LinkVisited, p.textLink);
    both(QPalette::ToolTipBase, p.backgroundInverse);
    both(QPalette::ToolTipText, p.textOnInverse);
    both(QPalette::Light, p.backgroundElevated);
    both(QPalette::Midlight, p.border);
    both(QPalette::Mid, p.borderStrong);
    both(QPalette::Dark, p.borderStrong);
    both(QPalette::Shadow, p.shadowStrong);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        q.setColor(QPalette::Disabled, role, p.textTertiary);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        q.setColor(QPalette::Disabled, role, q.color(QPalette::Active, role));
    q.setColor(QPalette::Disabled, QPalette::Highlight, p.primaryDisabled);
    q.setColor(QPalette::Disabled, QPalette::HighlightedText, p.onPrimary);
    q.setColor(QPalette::Disabled, QPalette::PlaceholderText, p.textTertiary);
    return q;
}

QString makeStyleSheet(const AppPalette& p)
{
    const QString family = uiFontFamilies().first();
    const QString inputFill = cssColor(p.isDark() ? p.backgroundElevated : p.backgroundCard);
    QString css;
    auto add = [&css](const QString& rule) { css += rule + QLatin1Char('\n'); };
    add(QStringLiteral("QMainWindow, QDialog { background: %1; color: %2; }")
            .arg(cssColor(p.backgroundBase), cssColor(p.textPrimary)));
    add(QStringLiteral("QDialog { background: %1; }").arg(cssColor(p.backgroundOverlay)));
    // Tooltips: inverse surface, radius 8, padding 12 x 8, bodySmall.
    add(QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: 8px; padding: 8px 12px; "
                       "font-family: \"%3\"; font-size: 12px; }")
            .arg(cssColor(p.backgroundInverse), cssColor(p.textOnInverse), family));
    // Menus: overlay surface, radius 12, items in bodyMedium textPrimary.
    add(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px 0; }")
            .arg(cssColor(p.backgroundOverlay), cssColor(p.border)));
    add(QStringLiteral("QMenu::item { color: %1; padding: 8px 16px; font-family: \"%2\"; font-size: 14px; "
                       "background: transparent; }")
            .arg(cssColor(p.textPrimary), family));
    add(QStringLiteral("QMenu::item:selected { background: %1; }").arg(cssColor(p.stateHover)));
    add(QStringLiteral("QMenu::item:disabled { color: %1; }").arg(cssColor(p.textTertiary)));
    add(QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 0; }").arg(cssColor(p.divider)));
    // Scrollbars: 6 thick, pill thumb in textQuaternary at 60 %, transparent track.
    const QString thumb = cssColor(withOpacity(p.textQuaternary, p.textQuaternary.alphaF() * 0.6));
    add(QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"));
    add(QStringLiteral("QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }"));
    add(QStringLiteral("QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }")
            .arg(thumb));
    add(QStringLiteral("QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }")
            .arg(thumb));
    add(QStringLiteral(
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"));
    add(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    // Plain inputs that are not our outlined fields: the same outline and fill.
    add(QStringLiteral(
            "QPlainTextEdit, QTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; "
            "padding: 8px 12px; selection-background-color: %4; }")
            .arg(inputFill, cssColor(p.textPrimary), cssColor(p.border), cssColor(withOpacity(p.primary, 0.3))));
    add(QStringLiteral("QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %1; padding: 7px 11px; }")
            .arg(cssColor(p.primary)));
    add(QStringLiteral("QPlainTextEdit:disabled, QTextEdit:disabled { border: 1px solid %1; color: %2; }")
            .arg(cssColor(p.divider), cssColor(p.textTertiary)));
    return css;
}

}  // namespace

AppTheme appTheme(const AppPalette& palette)
{
    AppTheme theme;
    theme.palette = palette;
    theme.qtPalette = makeQtPalette(palette);
    theme.font = fontFor(AppTypography::bodyMedium);
    theme.styleSheet = makeStyleSheet(palette);
    return theme;
}

const AppTheme& lightTheme()
{
    static const AppTheme theme = appTheme(AppPalette::light());
    return theme;
}

const AppTheme& darkTheme()
{
    static const AppTheme theme = appTheme(AppPalette::dark());
    return theme;
}

void installAppTheme(QApplication& app)
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    AppIcons::ensureLoaded();
    auto apply = [&app] {
        const AppPalette& p = paletteOf();
        const AppTheme theme = p == AppPalette::light()  ? lightTheme()
                               : p == AppPalette::dark() ? darkTheme()
                                                         : appTheme(p);
        QApplication::setPalette(theme.qtPalette);
        QApplication::setFont(theme.font);
        app.setStyleSheet(theme.styleSheet);
    };
    // One application per turn of the event loop, however many changes arrive in it.
    auto* pending = new QTimer(&app);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, &app, apply);
    apply();
    QObject::connect(&currentTheme(), &CurrentTheme::changed, pending, [pending] { pending->start(); });
}

}  // namespace tamsora
