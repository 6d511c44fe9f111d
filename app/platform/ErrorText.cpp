#include "platform/ErrorText.h"

namespace tamsora {

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("未知错误");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace tamsora
