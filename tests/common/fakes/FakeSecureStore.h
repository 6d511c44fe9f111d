#pragma once
// An in-memory secure credential store for tests.

#include "fakes/FakeTextStore.h"
#include "platform/SecureStore.h"

namespace tamsora::fakes {

class FakeSecureStore final : public FakeTextStore<SecureStore> {};

}  // namespace tamsora::fakes
