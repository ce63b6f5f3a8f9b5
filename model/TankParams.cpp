#include "model/TankParams.h"

STankParams DefaultTank() {
    STankParams tank;
    tank.Version = std::string(10, '0');
    tank.Copyright = std::string(24, '0');
    return tank;
}
