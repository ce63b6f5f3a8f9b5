#include "model/Settings.h"

SystemState::SystemState() {
    Tanks.fill(DefaultTank());
    // Until the first measurement ends, every member of Measured is zero or empty.
    Measured.fill(STankParams{});
}
