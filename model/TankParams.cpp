#include "model/TankParams.h"

#include "model/Limits.h"

namespace model {

STankParams DefaultTank() {
    STankParams tank;
    tank.Version = std::string(VersionLength, '0');
    tank.Copyright = std::string(CopyrightLength, '0');
    return tank;
}

}  // namespace model
