#pragma once
// What the add-item and edit-item form tests share: an account with one unlocked vault on the
// stand-in service, the item list state of the run, a workspace that hosts the forms, the
// toasts shown, and the pictures of a form at both widths in both themes.

#include "../core/VaultCoreFixture.h"
#include "ItemSamples.h"
#include "ThemePictures.h"
#include "ToastRecording.h"

#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextField.h"
#include "shell/design/Toast.h"
#include "vault_ui/fields/FieldEditor.h"
#include "vault_ui/forms/ItemFormPage.h"
#include "vault_ui/forms/TagEditor.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <memory>

namespace tamsora::test {

inline const QString kFormMaster = QStringLiteral("Forms#Pass24");

class ItemFormTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        if (HasFatalFailure())
            return;
        recordToasts(toasts);
        ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("表单库"), kFormMaster));
    }

    void TearDown() override
    {
        workspace.reset();
        stopRecordingToasts();
        UnlockedVaultTest::TearDown();
        items.reset();
    }

    VaultWorkspace* openWorkspace(int width = 1500)
    {
        workspace = std::make_unique<VaultWorkspace>(&app->context);
        workspace->resize(width, 900);
        workspace->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        return workspace.get();
    }

    // The form the workspace's panel shows once it is there (and, for the edit form, loaded).
    template <class Page>
    Page* panelPage()
    {
        Page* page = nullptr;
        waitFor([&] {
            page = nullptr;
            for (Page* p : workspace->findChildren<Page*>())
                if (p->isVisible())
                    page = p;
            return page && page->isFormShown();
        });
        return page;
    }

    bool waitForToast(const QString& message)
    {
        return waitFor([&] { return toasts.contains(message); });
    }

    // A sealed text under the open vault's key; the plain text counts as a secret of the test.
    QString sealed(const QString& plain)
    {
        remember(plain);
        return await(key->encryptText(plain));
    }
    QString opened(const QString& sealedText) { return await(key->decryptText(sealedText)); }

    // Creates an item on the service through the item list state; its id.
    qint64 createItem(const QString& name, QList<FieldRecord> fields, QList<TagRecord> tags = {})
    {
        for (FieldRecord& f : fields)
            f.vaultId = vault.id;
        ItemRecord item = sampleLogin(vault.id, name, std::move(fields), std::move(tags));
        item.remark = QStringLiteral("旧备注");
        return createOnService(*items, item);
    }

    // The fields of the held item in their saved order.
    QList<FieldRecord> heldFields(qint64 id) const
    {
        const std::optional<ItemRecord> item = items->getItemById(id);
        if (!item)
            return {};
        QList<FieldRecord> fields = item->fields;
        std::stable_sort(fields.begin(), fields.end(),
                         [](const FieldRecord& a, const FieldRecord& b) { return a.sortOrder < b.sortOrder; });
        return fields;
    }

    // Pictures the form at 700 and 1500 in both themes, inside the workspace; `open` opens the
    // panel in a fresh workspace. With TAMSORA_ITEM_SHOTS set they are written there as
    // <prefix>-<theme>-<width>.png; in every case nothing may stick out sideways.
    void pictureForm(const QString& prefix, const std::function<void(VaultWorkspace*)>& open,
                     const std::function<ItemFormPage*()>& page)
    {
        const QString folder = themedPicturesFolder("TAMSORA_ITEM_SHOTS");
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            currentTheme().setPalette(AppPalette::forBrightness(brightness));
            const QString theme = themeName(brightness);
            for (const int width : {700, 1500}) {
                SCOPED_TRACE(width);
                open(openWorkspace(width));
                ItemFormPage* form = page();
                ASSERT_NE(form, nullptr);
                QTest::qWait(80);
                QScrollArea* scroll = form->scrollArea();
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
                EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
                for (FieldEditor* editor : form->fieldEditors())
                    EXPECT_LE(editor->mapTo(form, QPoint(editor->width(), 0)).x(), form->width());
                QPixmap picture = workspace->grab();
                EXPECT_EQ(picture.width() / picture.devicePixelRatio(), width);
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(picture.save(folder + QStringLiteral("/%1-%2-%3.png").arg(prefix, theme).arg(width)));
                }
                // The note, the tags and the action bar at the end of the column.
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QTest::qWait(30);
                picture = workspace->grab();
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(
                        picture.save(folder + QStringLiteral("/%1-%2-%3-end.png").arg(prefix, theme).arg(width)));
                }
            }
        }
        currentTheme().setTheme(Brightness::light, std::nullopt);
    }

    std::unique_ptr<VaultWorkspace> workspace;
    QStringList toasts;
};

}  // namespace tamsora::test
