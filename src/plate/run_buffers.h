// Per-run buffers that record whether they exist, so that the run's release rules can be checked.
#pragma once

#include <cstddef>
#include <vector>

namespace plate {

enum class RunBuffer : unsigned {
    NormalizedPlane,
    ColorBuffer,
    ForwardChainPlane,
    BackwardChainPlane,
    BlockCountGrid,
    BlockDensityGrid,
    Candidates,  // BestCandidate and SecondCandidate
};

class BufferLedger {
  public:
    void add(RunBuffer b) { live_ |= Bit(b); }
    void remove(RunBuffer b) { live_ &= ~Bit(b); }
    bool live(RunBuffer b) const { return (live_ & Bit(b)) != 0; }
    bool any() const { return live_ != 0; }

  private:
    static unsigned Bit(RunBuffer b) { return 1u << static_cast<unsigned>(b); }
    unsigned live_ = 0;
};

// Marks its buffer live in the ledger from construction to destruction. Hold it in a
// std::optional and reset() it where the buffer is released; unwinding releases the rest.
class LedgerEntry {
  public:
    LedgerEntry(BufferLedger& ledger, RunBuffer id) : ledger_(ledger), id_(id) { ledger_.add(id_); }
    ~LedgerEntry() { ledger_.remove(id_); }
    LedgerEntry(const LedgerEntry&) = delete;
    LedgerEntry& operator=(const LedgerEntry&) = delete;

  private:
    BufferLedger& ledger_;
    RunBuffer id_;
};

template <typename T>
class TrackedBuffer {
  public:
    TrackedBuffer(BufferLedger& ledger, RunBuffer id, std::size_t size, T initial = T{})
        : data_(size, initial), entry_(ledger, id) {}
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    std::size_t size() const { return data_.size(); }

  private:
    std::vector<T> data_;
    LedgerEntry entry_;
};

}  // namespace plate
