#pragma once
// A flow of this folder that must not run twice at once marks itself running for as long as
// it lives; a start while the mark is set does nothing.

namespace tamsora {

class TransferRunning {
public:
    explicit TransferRunning(bool& flag) : flag_(flag) { flag_ = true; }
    ~TransferRunning() { flag_ = false; }
    TransferRunning(const TransferRunning&) = delete;
    TransferRunning& operator=(const TransferRunning&) = delete;

private:
    bool& flag_;
};

}  // namespace tamsora
