/*
 * Tells whether any of a tank's four running parts is on, and gives a copy of the settings with
 * all four switched off.
 */
#include "model/TankProcess.h"

namespace model {

bool TankProcess::AnyOn() const {
    return product.on || water.on || temperature.on || density.on;
}

TankProcess TankProcess::Stopped() const {
    // Rates, targets, time constant and noise are copied unchanged; only the on flags change.
    TankProcess stopped = *this;
    stopped.product.on = false;
    stopped.water.on = false;
    stopped.temperature.on = false;
    stopped.density.on = false;
    return stopped;
}

}  // namespace model
