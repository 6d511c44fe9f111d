#pragma once
// An in-memory keychain-style store for tests; available unless told otherwise. When made
// unavailable it behaves as the store of a platform without one: every operation fails.

#include "fakes/FakeTextStore.h"
#include "platform/KeychainStore.h"

namespace tamsora::fakes {

class FakeKeychainStore final : public FakeTextStore<KeychainStore> {
public:
    bool available() const override { return available_; }
    void setAvailable(bool on)
    {
        available_ = on;
        setFailAll(!on);
    }

private:
    bool available_ = true;
};

}  // namespace tamsora::fakes
