/*
 * Builds the engine on the first call; later calls share it.
 */
#include "app/process_engine.h"

namespace app {

plate::LocalizationEngine& ProcessEngine() {
    static plate::LocalizationEngine engine;
    return engine;
}

}  // namespace app
