// The dialogs of the import and the export laid out in both themes inside a window of a
// narrow and a wide size. TAMSORA_TRANSFER_SHOTS names a folder for the pictures; without it
// the dialogs are still laid out and checked against the window.
#include "ThemePictures.h"

#include "shell/design/ConfirmDialog.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/MasterPasswordPrompt.h"
#include "shell/design/TextField.h"
#include "transfer/export/VaultExport.h"
#include "transfer/flow/ImportDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

// Builds each import and export dialog from a table of factories, opens it in a window of its own
// for every theme and size, and checks that its card lies wholly inside that window. The palette
// is shared by the whole process, so it is set before the windows are built and put back to light
// at the end. Saving pictures is optional; the geometry is checked either way.
struct Shot {
    const char* name;
    std::function<OverlayDialog*(QWidget*)> open;
};

TEST(TransferPictures, DialogsFitTheWindowInBothThemes)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_TRANSFER_SHOTS");
    const Shot shots[] = {
        {"import-source", [](QWidget* w) { return new ImportPlatformDialog(w); }},
        {"import-progress",
         [](QWidget* w) {
             auto* d = new ImportProgressDialog(w, 3);
             d->setProgress(1.0 / 3);
             return d;
         }},
        {"import-result",
         [](QWidget* w) {
             return new ImportResultDialog(w, ImportCounts{12, 3, 1, 2});
         }},
        {"master-password",
         [](QWidget* w) {
             auto* d = new MasterPasswordPrompt(w);
             d->passwordField()->setText(u"secret"_s);
             return d;
         }},
        {"export-warning", [](QWidget* w) { return new ConfirmDialog(plaintextExportWarning(), w); }},
    };
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const QSize size : {QSize(420, 720), QSize(1200, 800)}) {
            for (const Shot& shot : shots) {
                SCOPED_TRACE(shot.name);
                // A new window for each shot keeps an earlier dialog out of the picture and out of
                // the measurements.
                auto window = std::make_unique<QWidget>();
                window->resize(size);
                window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
                OverlayDialog* dialog = shot.open(window.get());
                dialog->open();
                QTest::qWait(30);
                const QRect card(dialog->card()->mapTo(window.get(), QPoint()), dialog->card()->size());
                EXPECT_TRUE(window->rect().contains(card)) << size.width();
                // An empty or collapsed card would also lie inside the window, so containment
                // alone proves little; the height floor catches that.
                EXPECT_GT(card.height(), 80);
                if (!folder.isEmpty()) {
                    // The first dialog at the narrow size gives "import-source", the theme's name
                    // and 420, so no two shots share a file.
                    const QString name =
                        u"/%1-%2-%3.png"_s.arg(QLatin1String(shot.name), test::themeName(brightness)).arg(size.width());
                    EXPECT_TRUE(window->grab().save(folder + name));
                }
            }
        }
    }
    // The loop ends on the dark palette, which later tests in this process would otherwise
    // inherit.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

}  // namespace
