// The add-item form against the stand-in service: the template rows and their actions, the
// checks before anything is sent, a filled login saved with its sensitive values sealed in
// the order of the rows, the tag input, and a type outside the catalogue.
#include "ItemFormFixture.h"

#include "shell/design/PageFrame.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/forms/AddItemPage.h"
#include "vault_ui/forms/EditItemPage.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace tamsora;
using namespace tamsora::test;

namespace {

class AddItemPageTest : public ItemFormTest {
protected:
    AddItemPage* openAdd(const QString& type)
    {
        openWorkspace()->openAddPanel(type);
        return panelPage<AddItemPage>();
    }

    static QStringList rowNames(const ItemFormPage* page)
    {
        QStringList names;
        for (int i = 0; i < page->rowCount(); ++i)
            names << page->row(i).name->text();
        return names;
    }
};

TEST_F(AddItemPageTest, ALoginFormStartsWithItsTemplateRowsAndOffersOnlyTheAllowedActions)
{
    AddItemPage* page = openAdd(QStringLiteral("LOGIN"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->frame()->topBar()->titleLabel()->text(), QStringLiteral("添加 登陆信息"));
    EXPECT_EQ(page->basicInfoHeader()->subtitleLabel()->text(), QStringLiteral("登陆信息"));
    EXPECT_EQ(rowNames(page), (QStringList{QStringLiteral("用户名"), QStringLiteral("密码"), QStringLiteral("网址")}));
    QStringList types;
    for (int i = 0; i < page->rowCount(); ++i) {
        types << page->row(i).fieldType;
        EXPECT_TRUE(page->row(i).value->text().isEmpty());
        EXPECT_EQ(page->fieldEditors()[i]->fieldType(), page->row(i).fieldType);
    }
    EXPECT_EQ(types, (QStringList{"USERNAME", "PASSWORD", "URL"}));

    // Three rows: every row can go; the first cannot move up, the last not down.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(page->canDeleteRow(i));
    EXPECT_FALSE(page->canMoveUp(0));
    EXPECT_TRUE(page->canMoveDown(0));
    EXPECT_TRUE(page->canMoveUp(2));
    EXPECT_FALSE(page->canMoveDown(2));

    // Moves keep each row's texts (and its editor) with it.
    page->row(0).value->setText(QStringLiteral("alice"));
    FieldEditor* usernameEditor = page->fieldEditors()[0];
    page->moveFieldDown(0);
    EXPECT_EQ(rowNames(page), (QStringList{QStringLiteral("密码"), QStringLiteral("用户名"), QStringLiteral("网址")}));
    EXPECT_EQ(page->row(1).value->text(), QStringLiteral("alice"));
    EXPECT_EQ(page->fieldEditors()[1], usernameEditor);

    // Down to one row, which then cannot be deleted.
    page->deleteFieldRow(2);
    page->deleteFieldRow(0);
    ASSERT_EQ(page->rowCount(), 1);
    EXPECT_FALSE(page->canDeleteRow(0));
    page->deleteFieldRow(0);
    EXPECT_EQ(page->rowCount(), 1);
    EXPECT_EQ(rowNames(page), QStringList{QStringLiteral("用户名")});

    // An added field goes to the end, with the label as its name and no value.
    page->appendFieldRow(QStringLiteral("TOTP"), QStringLiteral("一次性口令"));
    ASSERT_EQ(page->rowCount(), 2);
    EXPECT_EQ(page->row(1).fieldType, QStringLiteral("TOTP"));
    EXPECT_EQ(page->row(1).name->text(), QStringLiteral("一次性口令"));
    EXPECT_TRUE(page->row(1).value->text().isEmpty());
    EXPECT_TRUE(page->canDeleteRow(0));
}

TEST_F(AddItemPageTest, SavesThatFailTheChecksSendNothing)
{
    AddItemPage* page = openAdd(QStringLiteral("LOGIN"));
    ASSERT_NE(page, nullptr);
    const qsizetype before = items->items().size();

    // "保存" pressed from the keyboard, as a user who tabbed to it does: the busy button
    // must not hand the focus to the next control.
    const auto pressSave = [&] {
        toasts.clear();
        page->saveButton()->setFocus();
        QTest::keyClick(page->saveButton(), Qt::Key_Space);
    };
    QScrollBar* scroll = page->scrollArea()->verticalScrollBar();

    // A name of spaces only: the name input takes the focus.
    page->nameController()->setText(QStringLiteral("   "));
    pressSave();
    ASSERT_TRUE(waitForToast(QStringLiteral("项目名称不能为空")));
    EXPECT_EQ(page->window()->focusWidget(), page->nameInput()->lineEdit());

    // The unchanged template rows: the first empty value takes the focus (not the first
    // field's name, whose text a keystroke would replace).
    page->nameController()->setText(QStringLiteral("网银"));
    pressSave();
    ASSERT_TRUE(waitForToast(QStringLiteral("字段不能为空")));
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->window()->focusWidget(), page->fieldEditors()[0]->valueLineEdit());
    EXPECT_FALSE(page->fieldEditors()[0]->nameInput()->lineEdit()->hasSelectedText());

    // Only a field name missing, after the first rows were filled: that name takes the focus,
    // and the form scrolls to it rather than to the top.
    page->row(0).value->setText(QStringLiteral("alice"));
    page->row(1).value->setText(QStringLiteral("pw"));
    page->row(2).value->setText(QStringLiteral("https://bank.example"));
    page->row(2).name->setText(QString());
    scroll->setValue(scroll->maximum());
    pressSave();
    ASSERT_TRUE(waitForToast(QStringLiteral("字段不能为空")));
    QLineEdit* missingName = page->fieldEditors()[2]->nameInput()->lineEdit();
    EXPECT_EQ(page->window()->focusWidget(), missingName);
    const QRect shown(missingName->mapTo(page->scrollArea()->viewport(), QPoint()), missingName->size());
    EXPECT_TRUE(page->scrollArea()->viewport()->rect().contains(shown));

    QTest::qWait(100);
    EXPECT_EQ(items->items().size(), before);
    EXPECT_FALSE(toasts.contains(QStringLiteral("保存成功")));
}

TEST_F(AddItemPageTest, AFilledLoginIsSentWithItsSensitiveValuesSealedInRowOrder)
{
    AddItemPage* page = openAdd(QStringLiteral("LOGIN"));
    ASSERT_NE(page, nullptr);
    const QString password = QStringLiteral("Pw-秘密-42 ");
    remember(password);
    remember(QStringLiteral("alice.w"));  // plain values stay out of the log too
    page->nameController()->setText(QStringLiteral("  招商银行 "));
    page->remarkController()->setText(QStringLiteral(" 工资卡 "));
    page->row(0).value->setText(QStringLiteral("alice.w"));
    page->row(1).value->setText(password);
    page->row(2).value->setText(QStringLiteral("  "));  // blanks are a value, kept as typed
    page->appendFieldRow(QStringLiteral("ID_CARD"), QStringLiteral("身份证号"));
    remember(QStringLiteral("110101199001011234"));
    page->row(3).value->setText(QStringLiteral("110101199001011234"));
    page->moveFieldUp(2);  // URL before PASSWORD
    page->tagEditor()->addTagByName(QStringLiteral("银行"));

    page->saveButton()->click();
    EXPECT_TRUE(page->isSaving());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->backButton()->isEnabled());
    EXPECT_TRUE(page->frame()->topBar()->backButton()->isEnabled());
    // A second press while the first save runs starts nothing.
    page->startSave();

    ASSERT_TRUE(waitForToast(QStringLiteral("保存成功"))) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return workspace->state().detailItemId.has_value(); }));
    const qint64 id = *workspace->state().detailItemId;
    EXPECT_EQ(toasts.count(QStringLiteral("保存成功")), 1);

    const std::optional<ItemRecord> item = items->getItemById(id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, QStringLiteral("招商银行"));
    EXPECT_EQ(item->remark, QStringLiteral("工资卡"));
    EXPECT_EQ(item->itemType, QStringLiteral("LOGIN"));
    ASSERT_EQ(item->tags.size(), 1);
    EXPECT_EQ(item->tags[0].name, QStringLiteral("银行"));

    const QList<FieldRecord> fields = heldFields(id);
    ASSERT_EQ(fields.size(), 4);
    struct Expected {
        const char* type;
        qint64 encrypted;
        QString plain;
    };
    const Expected expected[] = {
        {"USERNAME", 0, QStringLiteral("alice.w")},
        {"URL", 0, QStringLiteral("  ")},
        {"PASSWORD", 1, password},
        {"ID_CARD", 1, QStringLiteral("110101199001011234")},
    };
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(fields[j].fieldType, QString::fromUtf8(expected[j].type));
        EXPECT_EQ(fields[j].sortOrder, j);
        EXPECT_EQ(fields[j].isEncrypted, expected[j].encrypted);
        if (expected[j].encrypted == 1) {
            EXPECT_NE(fields[j].fieldValue, expected[j].plain);
            EXPECT_EQ(opened(fields[j].fieldValue), expected[j].plain);
        } else {
            EXPECT_EQ(fields[j].fieldValue, expected[j].plain);
        }
    }
}

// Return in the note and in a multi-line value makes a new line; the lines are saved and
// come back in the edit form.
TEST_F(AddItemPageTest, MultiLineNotesAreTypedSavedAndReadBackWithTheirLines)
{
    AddItemPage* page = openAdd(QStringLiteral("SSH_KEY"));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rowCount(), 3);
    ASSERT_EQ(page->row(2).fieldType, QStringLiteral("NOTES"));
    page->nameController()->setText(QStringLiteral("部署机"));
    page->row(0).value->setText(QStringLiteral("deploy"));
    remember(QStringLiteral("key-line-1\nkey-line-2"));
    page->row(1).value->setText(QStringLiteral("key-line-1\nkey-line-2"));

    const auto typeLines = [](QPlainTextEdit* edit, const QString& first, const QString& second) {
        edit->setFocus();
        QTest::keyClicks(edit, first);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, second);
    };
    QPlainTextEdit* remark = page->remarkInput();
    ASSERT_NE(remark, nullptr);
    typeLines(remark, QStringLiteral("first line"), QStringLiteral("second line"));
    QPlainTextEdit* notes = page->fieldEditors()[2]->valueTextEdit();
    ASSERT_NE(notes, nullptr);
    typeLines(notes, QStringLiteral("door code"), QStringLiteral("ask Wei"));
    // Return neither saved the form nor left the input.
    EXPECT_FALSE(page->isSaving());
    EXPECT_EQ(page->window()->focusWidget(), notes);
    EXPECT_EQ(page->remarkController()->text(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(page->row(2).value->text(), QStringLiteral("door code\nask Wei"));

    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("保存成功"))) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return workspace->state().detailItemId.has_value(); }));
    const qint64 id = *workspace->state().detailItemId;
    const std::optional<ItemRecord> item = items->getItemById(id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->remark, QStringLiteral("first line\nsecond line"));
    const QList<FieldRecord> fields = heldFields(id);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(opened(fields[1].fieldValue), QStringLiteral("key-line-1\nkey-line-2"));
    EXPECT_EQ(fields[2].fieldValue, QStringLiteral("door code\nask Wei"));

    workspace->openEditPanel(id);
    EditItemPage* edit = panelPage<EditItemPage>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->remarkInput()->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(edit->fieldEditors()[2]->valueTextEdit()->toPlainText(), QStringLiteral("door code\nask Wei"));
}

TEST_F(AddItemPageTest, TagsAreAttachedByTrimmedNameOrSuggestionAndRemovedByName)
{
    createItem(
        QStringLiteral("旧项目"), {sampleField("USERNAME", QStringLiteral("用户名"), QStringLiteral("bob"), 0, 0)},
        {sampleTag(QStringLiteral("工作")), sampleTag(QStringLiteral("工作室")), sampleTag(QStringLiteral("家"))});
    await(items->refreshItems(true));
    ASSERT_EQ(items->tags().size(), 3);
    const qint64 workId = items->tags()[0].id.value_or(0);
    ASSERT_GT(workId, 0);

    AddItemPage* page = openAdd(QStringLiteral("MEMO"));
    ASSERT_NE(page, nullptr);
    TagEditor* tags = page->tagEditor();
    EXPECT_FALSE(tags->chipRow()->isVisible());

    // A name the vault knows takes the vault's tag; surrounding blanks are dropped.
    tags->controller()->setText(QStringLiteral("  工作 "));
    Q_EMIT tags->input()->submitted(tags->input()->text());
    ASSERT_EQ(tags->tags().size(), 1);
    EXPECT_EQ(tags->tags()[0].name, QStringLiteral("工作"));
    EXPECT_EQ(tags->tags()[0].id, workId);
    EXPECT_TRUE(tags->controller()->text().isEmpty());
    EXPECT_TRUE(tags->chipRow()->isVisible());
    ASSERT_EQ(tags->chipRow()->chips().size(), 1);

    // The same name again changes nothing and leaves the text in the input.
    tags->controller()->setText(QStringLiteral("工作"));
    tags->addTagByName(QStringLiteral("工作"));
    EXPECT_EQ(tags->tags().size(), 1);
    EXPECT_EQ(tags->controller()->text(), QStringLiteral("工作"));

    // Typing suggests every vault tag containing the text, attached ones included, exact case.
    tags->input()->lineEdit()->setText(QStringLiteral("工"));
    ASSERT_EQ(tags->suggestions().size(), 2);
    EXPECT_TRUE(tags->suggestionList()->isVisible());
    EXPECT_LE(tags->suggestionList()->height(), TagEditor::kSuggestionsMaxHeight);
    EXPECT_EQ(tags->suggestionList()->item(1)->text(), QStringLiteral("工作室"));
    // A tap attaches that vault tag with its id and clears the input and the list.
    Q_EMIT tags->suggestionList()->itemClicked(tags->suggestionList()->item(1));
    ASSERT_EQ(tags->tags().size(), 2);
    EXPECT_EQ(tags->tags()[1].id, items->tags()[1].id);
    EXPECT_TRUE(tags->controller()->text().isEmpty());
    EXPECT_TRUE(tags->suggestions().isEmpty());
    EXPECT_FALSE(tags->suggestionList()->isVisible());

    tags->input()->lineEdit()->setText(QStringLiteral("家"));
    EXPECT_EQ(tags->suggestions().size(), 1);
    tags->input()->lineEdit()->clear();
    EXPECT_TRUE(tags->suggestions().isEmpty());

    // A name no vault tag has: a new tag with id 0.
    tags->addTagByName(QStringLiteral("新标签"));
    ASSERT_EQ(tags->tags().size(), 3);
    EXPECT_EQ(tags->tags()[2].id, 0);
    EXPECT_EQ(tags->tags()[2].vaultId, 0);

    // The chip's close icon takes its tag off.
    tags->chipRow()->chips()[0]->removeButton()->click();
    QStringList names;
    for (const TagRecord& t : tags->tags())
        names << t.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("工作室"), QStringLiteral("新标签")}));
}

TEST_F(AddItemPageTest, ATypeOutsideTheCatalogueStartsEmptyAndSavesAnItemWithoutFields)
{
    AddItemPage* page = openAdd(QStringLiteral("VPN"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->frame()->topBar()->titleLabel()->text(), QStringLiteral("添加 VPN"));
    EXPECT_EQ(page->basicInfoHeader()->subtitleLabel()->text(), QStringLiteral("VPN"));
    EXPECT_EQ(page->rowCount(), 0);
    page->nameController()->setText(QStringLiteral("公司 VPN"));
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("保存成功"))) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return workspace->state().detailItemId.has_value(); }));
    const std::optional<ItemRecord> item = items->getItemById(*workspace->state().detailItemId);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemType, QStringLiteral("VPN"));
    EXPECT_TRUE(item->fields.isEmpty());
}

TEST_F(AddItemPageTest, ARefusedCreateKeepsTheFormAndAClosedVaultSendsNothing)
{
    TAMSORA_NEEDS_STANDIN();
    AddItemPage* page = openAdd(QStringLiteral("PASSWORD"));
    ASSERT_NE(page, nullptr);
    page->nameController()->setText(QStringLiteral("路由器"));
    for (int i = 0; i < page->rowCount(); ++i)
        page->row(i).value->setText(QStringLiteral("v") + QString::number(i));
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/add"}, {"code", 500}, {"times", 1}}));
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("保存失败"))) << toasts.join(u'|').toStdString();
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(page->backButton()->isEnabled());
    EXPECT_EQ(page->nameController()->text(), QStringLiteral("路由器"));
    EXPECT_EQ(page->rowCount(), 3);

    OpenVault::clear();
    page->saveButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("未找到已登录保险库，请先登录")));
    EXPECT_FALSE(page->isSaving());
    EXPECT_FALSE(workspace->state().detailItemId);
}

TEST_F(AddItemPageTest, LooksRightInBothThemesAtBothWidths)
{
    pictureForm(
        QStringLiteral("add"), [](VaultWorkspace* w) { w->openAddPanel(QStringLiteral("LOGIN")); },
        [this]() -> ItemFormPage* {
            AddItemPage* page = panelPage<AddItemPage>();
            if (page) {
                page->nameController()->setText(QStringLiteral("GitHub 账号"));
                page->row(0).value->setText(QStringLiteral("octocat"));
                page->tagEditor()->addTagByName(QStringLiteral("工作"));
                page->tagEditor()->addTagByName(QStringLiteral("开发"));
            }
            return page;
        });
}

}  // namespace
