// The master password prompt gives the text as typed for "确定" (Return too), an empty text
// for "确定" on an empty field, and nothing for "取消", Escape or the scrim.
#include "shell/design/DialogAwait.h"
#include "shell/design/MasterPasswordPrompt.h"
#include "shell/design/TextField.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

TEST(MasterPasswordPrompt, GivesTheTypedTextOnlyForConfirm)
{
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    // An empty text and no text are different results: confirming an empty field gives an empty
    // string, while leaving the prompt gives nullopt. Callers can so tell an empty answer from a
    // refusal.
    const struct {
        const char* name;
        QString typed;
        std::function<void(MasterPasswordPrompt*)> answer;
        std::optional<QString> expected;
    } cases[] = {
        {"confirm keeps spaces", u"  pass word "_s, [](MasterPasswordPrompt* p) { p->confirmButton()->click(); },
         u"  pass word "_s},
        {"confirm on empty", QString(), [](MasterPasswordPrompt* p) { p->confirmButton()->click(); }, u""_s},
        {"return submits", u"abc"_s,
         [](MasterPasswordPrompt* p) { QTest::keyClick(p->passwordField()->lineEdit(), Qt::Key_Return); }, u"abc"_s},
        {"cancel", u"abc"_s, [](MasterPasswordPrompt* p) { p->cancelButton()->click(); }, std::nullopt},
        {"escape", u"abc"_s, [](MasterPasswordPrompt* p) { p->reject(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is queued before the prompt exists, because the await below holds this
        // function until the prompt closes. The timer fires inside that wait, when the prompt can
        // be found under the window. Capturing by reference works because the case and the window
        // outlive the wait.
        QTimer::singleShot(0, [&] {
            auto* prompt = window->findChild<MasterPasswordPrompt*>();
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->windowTitle(), u"请输入主密码"_s);
            EXPECT_TRUE(prompt->passwordField()->isObscured());
            prompt->passwordField()->setText(c.typed);
            c.answer(prompt);
        });
        const std::optional<QString> got = test::await(askMasterPassword(window.get()));
        EXPECT_EQ(got, c.expected);
        // One turn of the event loop removes the old prompt; otherwise findChild in the next case
        // could return it instead of the new one.
        QTest::qWait(1);  // the prompt is deleted later
    }
}

}  // namespace
