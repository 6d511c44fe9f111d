#pragma once
// What the sign-in form holds, kept by the sign-in page between its form's rebuilds.

#include <QString>

namespace tamsora {

// A copy operation replaces only the agreed flag.
struct LoginFormValues {
    QString phone;
    QString password;
    bool agreed = false;

    LoginFormValues withAgreed(bool value) const
    {
        LoginFormValues copy = *this;
        copy.agreed = value;
        return copy;
    }
    bool operator==(const LoginFormValues&) const = default;
};

}  // namespace tamsora
