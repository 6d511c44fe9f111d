// A field value longer than its row wraps onto as many lines as it needs, inside a scrolling
// page as on the detail page: no line of it is cut off.
#include "shell/design/TextLabel.h"
#include "vault_ui/fields/FieldValueView.h"

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

TEST(FieldValueWrap, ALongValueGetsTheHeightOfAllItsLines)
{
    const QString longAddress =
        QStringLiteral("https://intranet.example.com/login/with/a/rather/long/path?next=/dashboard");
    const QString longName = QStringLiteral("a.very.long.user.name.that.does.not.fit@subdomain.example.com");
    struct Case {
        const char* type;
        QString value;
    };
    const Case cases[] = {{"URL", longAddress}, {"USERNAME", longName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* row = new FieldValueView(QString::fromLatin1(c.type), QStringLiteral("字段"), c.value, 0);
        layout->addWidget(row);
        layout->addStretch(1);
        page.setWidget(column);
        page.resize(320, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        TextLabel* value = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (value = row->findChild<TextLabel*>(QStringLiteral("fieldValue"))); }));
        QTest::qWait(50);
        ASSERT_GT(value->heightForWidth(value->width()), value->fontMetrics().height() * 1.5)
            << "the value must wrap here";
        EXPECT_GE(value->height(), value->heightForWidth(value->width()));
    }
}

}  // namespace
