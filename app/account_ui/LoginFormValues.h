#pragma once
// What the sign-in form holds, kept by the sign-in page between its form's rebuilds.

#include <QString>

namespace tamsora {

struct LoginFormValues {
    QString phone;
    QString password;
    bool agreed = false;

    bool operator==(const LoginFormValues&) const = default;
};

}  // namespace tamsora
