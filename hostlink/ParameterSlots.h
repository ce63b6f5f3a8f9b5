#pragma once

#include <cstddef>
#include <cstdint>

#include "hostlink/Commands.h"
#include "model/TankParams.h"

namespace hostlink {

// The member of a tank record that a sensor parameter's number names, for the responders that
// read and write them: its word, or its ID. The sensor height names neither, as it is reported
// scaled and never written. Tank is STankParams, const or not; number lies in the parameter's
// range.

template <class Tank>
auto* ParameterWord(Tank& t, const SensorParameterInfo& p, std::uint8_t number) {
    const std::size_t i = number - p.first;
    switch (p.kind) {
        case SensorParameterKind::ThermometerHeight:
            return &t.HT[i];
        case SensorParameterKind::DensitometerHeight:
            return &t.HP[i];
        case SensorParameterKind::DensityCorrection:
            return &t.Padd[i];
        case SensorParameterKind::StandHeight:
            return &t.Hadd;
        default:
            return static_cast<decltype(&t.Hadd)>(nullptr);
    }
}

template <class Tank>
auto* ParameterId(Tank& t, const SensorParameterInfo& p, std::uint8_t number) {
    const std::size_t i = number - p.first;
    switch (p.kind) {
        case SensorParameterKind::ThermometerId:
            return &t.IDT[i];
        case SensorParameterKind::DensitometerId:
            return &t.IDP[i];
        default:
            return static_cast<decltype(&t.IDT[0])>(nullptr);
    }
}

}  // namespace hostlink
