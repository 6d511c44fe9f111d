// The program's screens as the application library puts them in place: every named route
// the screens libraries build must come out of the route table as that screen, not as the
// shell's placeholder (which carries the same object name).

#include "ProgramScreens.h"

#include "account_ui/LoginPage.h"
#include "account_ui/settings/SettingsSheet.h"
#include "shell/app/Routes.h"
#include "vault_ui/gate/VaultGateScreen.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

namespace tamsora {
namespace {

class AppScreens : public ::testing::Test {
protected:
    void SetUp() override { test::registerProgramScreens(); }
};

TEST_F(AppScreens, TheLibraryPutsItsScreensInPlaceOfThePlaceholders)
{
    struct Case {
        QString route;
        bool (*isScreen)(QWidget*);
    };
    const Case cases[] = {
        {kLoginRouteName, [](QWidget* w) { return qobject_cast<LoginPage*>(w) != nullptr; }},
        {kVaultRouteName, [](QWidget* w) { return qobject_cast<VaultGateScreen*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        const ScreenBuilder build = routeBuilder(c.route);
        ASSERT_TRUE(build) << c.route.toStdString();
        std::unique_ptr<QWidget> screen(build());
        EXPECT_TRUE(c.isScreen(screen.get())) << c.route.toStdString();
    }
    std::unique_ptr<QWidget> workspace(buildWorkspaceScreen());
    EXPECT_NE(qobject_cast<VaultWorkspace*>(workspace.get()), nullptr);
}

TEST_F(AppScreens, TheWorkspaceSettingsEntryOpensTheSettingsSheet)
{
    QWidget window;
    window.resize(1000, 800);
    auto* screen = new QWidget(&window);
    window.show();
    openSettingsSheet(screen);
    SettingsSheet* sheet = SettingsSheet::current();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->window(), &window);
    sheet->closeSheet();
    EXPECT_EQ(SettingsSheet::current(), nullptr);
}

}  // namespace
}  // namespace tamsora
