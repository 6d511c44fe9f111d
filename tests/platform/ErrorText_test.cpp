// The text a caught failure reads as in failure lines.

#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace tamsora;

namespace {

struct NotAStdException {};

TEST(ErrorTextTest, ReadsWhatAStdExceptionSaysAndNamesAnythingElseUnknown)
{
    struct Case {
        std::exception_ptr error;
        QString expected;
    };
    const Case cases[] = {
        {std::make_exception_ptr(std::runtime_error("连接超时 (timeout)")), QStringLiteral("连接超时 (timeout)")},
        {std::make_exception_ptr(std::invalid_argument("")), QString()},
        {std::make_exception_ptr(NotAStdException{}), QStringLiteral("未知错误")},
        {std::make_exception_ptr(42), QStringLiteral("未知错误")},
        {std::exception_ptr(), QStringLiteral("未知错误")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorText(c.error), c.expected);
}

TEST(ErrorTextTest, ReadsTheExceptionBeingHandled)
{
    QString text;
    try {
        throw std::out_of_range(std::string("索引越界"));
    } catch (...) {
        text = errorText(std::current_exception());
    }
    EXPECT_EQ(text, QStringLiteral("索引越界"));
}

}  // namespace
