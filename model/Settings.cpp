#include "model/Settings.h"

namespace model {

SystemState::SystemState() {
    Tanks.fill(DefaultTank());
    // Until the first measurement ends, every member of Measured is zero or empty.
    Measured.fill(STankParams{});
}

}  // namespace model
