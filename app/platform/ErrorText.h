#pragma once
// The text a caught failure shows in "<action>失败: <error>" lines and messages.

#include <QString>

#include <exception>

namespace tamsora {

// What the exception says (its what(), read as UTF-8); "未知错误" for anything that is not a
// std::exception. A null pointer holds no failure and also reads as "未知错误".
QString errorText(const std::exception_ptr& error);
// What a caught exception says (its what(), read as UTF-8).
QString errorText(const std::exception& error);

}  // namespace tamsora
