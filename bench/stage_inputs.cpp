/*
 * Runs the whole localization once with the reference kernels and records what each stage leaves
 * behind. An observer copies the planes and candidates as the engine announces each finished
 * stage, so the result holds the input of every later stage. Both kernel sets are then timed on
 * the same reference data.
 */
#include "stage_inputs.h"

#include <stdexcept>

#include "plate/localization_run.h"
#include "plate/memory_host.h"

namespace plate::bench {

namespace {

class Recorder : public StageObserver {
  public:
    explicit Recorder(StageInputs& in) : in_(in) {}
    void luminanceDone(const double* work, const double*) override {
        // A copy is needed here: the edge map and the chain filter later put their own results in
        // the work plane.
        in_.luminance.assign(work, work + PlaneSize);
    }
    void normalizationDone(const double* normalized) override {
        in_.normalized.assign(normalized, normalized + PlaneSize);
    }
    void edgeMapDone(const double* work) override { in_.edgeMap.assign(work, work + PlaneSize); }
    void chainFilterDone(const double* work) override {
        in_.filtered.assign(work, work + PlaneSize);
    }
    void candidatesDone(const std::int32_t*, const std::int32_t*, const PlateCandidate& best,
                        const PlateCandidate& second) override {
        in_.best = best;
        in_.second = second;
    }

  private:
    StageInputs& in_;
};

}  // namespace

StageInputs InputsOf(const ColorFrame& frame) {
    StageInputs in;
    in.frame = frame;
    MemoryHost host;
    host.source = frame;
    LocalizationEngine engine(Kernels::Reference);
    Recorder recorder(in);
    engine.run(host, &recorder);
    // The engine's final stage tells whether the run finished; a partial recording must not be
    // returned.
    if (engine.stage() != RunStage::Completed)
        throw std::runtime_error("the reference run did not complete");
    return in;
}

}  // namespace plate::bench
