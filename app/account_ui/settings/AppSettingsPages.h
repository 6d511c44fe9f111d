#pragma once
// The three small pages of the settings sheet: appearance (the theme), system
// (start with the system) and about (version, support contacts, web site, legal
// documents).

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tamsora {

struct AppContext;
class SettingsDropDown;
class SettingsRow;
class SwappingBody;
class ToggleSwitch;

class AppearanceSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettingsPage(AppContext* context = nullptr, QWidget* parent = nullptr);
    SettingsDropDown* themeChooser() const { return chooser_; }

private:
    AppContext* context_;
    SettingsDropDown* chooser_;
};

class AutoStartPage : public QWidget {
    Q_OBJECT
public:
    explicit AutoStartPage(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isAutoStartOn() const { return autoStartOn_; }
    ToggleSwitch* toggle() const { return toggle_; }  // null while loading

    QCoro::Task<void> loadAutoStartSwitch();
    QCoro::Task<void> toggleAutoStart(bool on);

private:
    void rebuild();

    bool autoStartOn_ = true;
    bool loading_ = true;
    bool saving_ = false;
    SwappingBody* body_;
    ToggleSwitch* toggle_ = nullptr;
};

// The configuration values the about page shows: "supportQqGroup",
// "supportPhone", and the web site, the origin of "serviceBaseUrl".
QString supportQqGroup();
QString supportPhone();
QString websiteAddress();

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);
    SettingsRow* row(const QString& title) const;

    void copyQqGroup();
    void copySupportPhone();
    void openWebsite();
};

}  // namespace tamsora
