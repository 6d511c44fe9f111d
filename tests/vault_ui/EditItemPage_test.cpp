// The edit-item form against the stand-in service: sealed values shown plain and sealed again
// on save, rows kept, added, moved and removed, tag changes that are left unsaved, values
// that cannot be opened, and the failures of a save.
#include "ItemFormFixture.h"

#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/forms/EditItemPage.h"

using namespace tamsora;
using namespace tamsora::test;

namespace {

const QString kPassword = QStringLiteral("Edit-秘密-77");

class EditItemPageTest : public ItemFormTest {
protected:
    EditItemPage* openEdit(qint64 id, int width = 1500)
    {
        openWorkspace(width)->openEditPanel(id);
        return panelPage<EditItemPage>();
    }

    // A login with a plain user name, a sealed password and a plain note.
    qint64 createLogin(QList<TagRecord> tags = {})
    {
        return createItem(QStringLiteral("邮箱"),
                          {sampleField("USERNAME", QStringLiteral("用户名"), QStringLiteral("carol"), 0, 0),
                           sampleField("PASSWORD", QStringLiteral("密码"), sealed(kPassword), 1, 1),
                           sampleField("NOTES", QStringLiteral("备注"), QStringLiteral("旧的说明"), 0, 2)},
                          std::move(tags));
    }
};

TEST_F(EditItemPageTest, SealedValuesAreEditedPlainAndTheSaveKeepsMovesAdditionsAndRemovals)
{
    const qint64 id = createLogin();
    const QList<FieldRecord> before = heldFields(id);
    ASSERT_EQ(before.size(), 3);
    EditItemPage* page = openEdit(id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->frame()->topBar()->titleLabel()->text(), QStringLiteral("编辑项目"));
    EXPECT_EQ(page->basicInfoHeader()->subtitleLabel()->text(), QStringLiteral("登陆信息"));
    EXPECT_EQ(page->nameController()->text(), QStringLiteral("邮箱"));
    EXPECT_EQ(page->remarkController()->text(), QStringLiteral("旧备注"));
    ASSERT_EQ(page->rowCount(), 3);
    EXPECT_EQ(page->row(1).value->text(), kPassword);
    EXPECT_FALSE(page->row(1).unopened);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page->row(i).fieldId, QString::number(*before[i].id));
    // Every row can be deleted here, whatever their number.
    EXPECT_TRUE(page->canDeleteRow(2));

    page->deleteFieldRow(2);  // the note goes
    page->appendFieldRow(QStringLiteral("URL"), QStringLiteral("网址"));  // a new row
    page->row(2).value->setText(QStringLiteral("https://mail.example"));
    page->moveFieldUp(1);  // password first
    page->nameController()->setText(QStringLiteral(" 工作邮箱 "));
    page->saveButton()->click();
    EXPECT_TRUE(page->isSaving());
    ASSERT_TRUE(waitForToast(QStringLiteral("更新成功"))) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return workspace->state().detailItemId == id; }));

    const std::optional<ItemRecord> item = items->getItemById(id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, QStringLiteral("工作邮箱"));
    EXPECT_EQ(item->itemType, QStringLiteral("LOGIN"));
    const QList<FieldRecord> after = heldFields(id);
    ASSERT_EQ(after.size(), 3);
    // The password, saved unchanged, is sealed again under a fresh nonce.
    EXPECT_EQ(after[0].fieldType, QStringLiteral("PASSWORD"));
    EXPECT_EQ(after[0].id, before[1].id);
    EXPECT_EQ(after[0].isEncrypted, 1);
    EXPECT_NE(after[0].fieldValue, before[1].fieldValue);
    EXPECT_EQ(opened(after[0].fieldValue), kPassword);
    EXPECT_EQ(after[1].id, before[0].id);
    EXPECT_EQ(after[1].fieldValue, QStringLiteral("carol"));
    // The added row got an id of its own; the removed row's id is gone.
    EXPECT_EQ(after[2].fieldType, QStringLiteral("URL"));
    EXPECT_EQ(after[2].isEncrypted, 0);
    ASSERT_TRUE(after[2].id);
    EXPECT_NE(after[2].id, before[2].id);
    for (const FieldRecord& f : after)
        EXPECT_NE(f.id, before[2].id);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(after[j].sortOrder, j);
}

TEST_F(EditItemPageTest, TagChangesLeftWithTheBackButtonChangeNothing)
{
    const qint64 id = createLogin({sampleTag(QStringLiteral("个人")), sampleTag(QStringLiteral("邮件"))});
    const std::optional<ItemRecord> before = items->getItemById(id);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->tags.size(), 2);
    EditItemPage* page = openEdit(id);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->tagEditor()->tags().size(), 2);
    page->tagEditor()->removeTag(before->tags[0]);
    page->tagEditor()->addTagByName(QStringLiteral("临时"));
    page->row(0).value->setText(QStringLiteral("changed"));
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    EXPECT_FALSE(workspace->state().panelRoute);
    // The mouse's back button over a field also only closes the panel.
    page = openEdit(id);
    ASSERT_NE(page, nullptr);
    page->tagEditor()->addTagByName(QStringLiteral("又一个"));
    QTest::mouseClick(page->nameInput()->lineEdit(), Qt::BackButton);
    EXPECT_FALSE(workspace->state().panelRoute);

    const std::optional<ItemRecord> after = items->getItemById(id);
    ASSERT_TRUE(after);
    QStringList names;
    for (const TagRecord& t : after->tags)
        names << t.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("个人"), QStringLiteral("邮件")}));
    EXPECT_EQ(heldFields(id)[0].fieldValue, QStringLiteral("carol"));
    QTest::qWait(100);
    EXPECT_FALSE(toasts.contains(QStringLiteral("更新成功")));
}

// A value sealed under another key stays as stored and goes back unchanged; a value that
// never reached this client cannot be saved at all, until its row is removed.
TEST_F(EditItemPageTest, ValuesThatCannotBeOpenedAreKeptAsStored)
{
    VaultKeyService otherKey(QStringLiteral("another-master"), vault.salt);
    remember(QStringLiteral("another-master"));
    remember(QStringLiteral("foreign secret"));
    const QString foreign = await(otherKey.encryptText(QStringLiteral("foreign secret")));
    const qint64 id = createItem(QStringLiteral("旧库迁来"),
                                 {sampleField("USERNAME", QStringLiteral("用户名"), QStringLiteral("dave"), 0, 0),
                                  sampleField("PASSWORD", QStringLiteral("密码"), foreign, 1, 1)});

    EditItemPage* page = openEdit(id);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rowCount(), 2);
    EXPECT_TRUE(page->row(1).unopened);
    EXPECT_EQ(page->row(1).keptValue, foreign);
    EXPECT_TRUE(page->row(1).value->text().isEmpty());
    QWidget* mark = page->row(1).view->findChild<QWidget*>(QStringLiteral("UnopenedFieldMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->findChild<TextLabel*>()->text(), kUnopenedFieldMark);

    remember(QStringLiteral("dave2"));  // plain values stay out of the log too
    page->row(0).value->setText(QStringLiteral("dave2"));
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("更新成功"))) << toasts.join(u'|').toStdString();
    QList<FieldRecord> after = heldFields(id);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].fieldValue, QStringLiteral("dave2"));
    EXPECT_EQ(after[1].fieldValue, foreign);  // neither "" nor sealed twice
    EXPECT_EQ(after[1].isEncrypted, 1);

    // The same item as a list reply that could not open the password's transport wrap.
    ItemRecord held = *items->getItemById(id);
    held.fields[1].fieldValue.clear();
    held.fields[1].unopened = true;
    items->replaceItem(held);
    toasts.clear();
    EditItemPage* again = openEdit(id);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->row(1).unopened);
    EXPECT_FALSE(again->row(1).keptValue);
    again->saveButton()->click();
    ASSERT_TRUE(waitForToast(kUnopenedSaveRefused));
    EXPECT_FALSE(again->isSaving());
    QTest::qWait(100);
    EXPECT_FALSE(toasts.contains(QStringLiteral("更新成功")));
    // The service still holds the stored value.
    await(items->refreshItems(true));
    EXPECT_EQ(heldFields(id)[1].fieldValue, foreign);

    // Without that row the rest can be saved.
    again->deleteFieldRow(1);
    again->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("更新成功"))) << toasts.join(u'|').toStdString();
    after = heldFields(id);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].fieldType, QStringLiteral("USERNAME"));
}

TEST_F(EditItemPageTest, AFailedUpdateKeepsTheFormAndNoOpenVaultSendsNothing)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 id = createLogin();
    EditItemPage* page = openEdit(id);
    ASSERT_NE(page, nullptr);
    page->row(0).value->setText(QStringLiteral("erin"));

    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/{x}/update"}, {"status", 500}, {"times", 1}}));
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("更新失败"))) << toasts.join(u'|').toStdString();
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->row(0).value->text(), QStringLiteral("erin"));
    EXPECT_EQ(heldFields(id)[0].fieldValue, QStringLiteral("carol"));

    // An empty name is refused before anything is sealed.
    page->nameController()->setText(QStringLiteral("  "));
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("项目名称不能为空")));

    // With the vault closed the password would have to go out unsealed: refused.
    page->nameController()->setText(QStringLiteral("邮箱"));
    OpenVault::clear();
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("未找到已登录保险库，请先登录")));
    EXPECT_FALSE(page->isSaving());
    EXPECT_FALSE(workspace->state().detailItemId);
}

TEST_F(EditItemPageTest, AnItemTheStateDoesNotHoldKeepsTheProgressIndicator)
{
    const qint64 id = createLogin();
    openWorkspace()->openEditPanel(id + 1000);
    ASSERT_TRUE(waitForToast(QStringLiteral("未找到该项目")));
    auto* page = workspace->findChild<EditItemPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(page->isFormShown());
    EXPECT_NE(page->findChild<LoadingPanel*>(), nullptr);
}

TEST_F(EditItemPageTest, LooksRightInBothThemesAtBothWidths)
{
    // With a value that does not open, so that its mark is pictured too.
    const qint64 id =
        createItem(QStringLiteral("邮箱"),
                   {sampleField("USERNAME", QStringLiteral("用户名"), QStringLiteral("carol"), 0, 0),
                    sampleField("PASSWORD", QStringLiteral("密码"), sealed(kPassword), 1, 1),
                    sampleField("API_KEY", QStringLiteral("API密钥"), QStringLiteral("not-a-sealed-text"), 1, 2)},
                   {sampleTag(QStringLiteral("个人"))});
    pictureForm(
        QStringLiteral("edit"), [id](VaultWorkspace* w) { w->openEditPanel(id); },
        [this]() -> ItemFormPage* { return panelPage<EditItemPage>(); });
}

}  // namespace
