/*
 * Builds one SystemState with the COM port, the measurement settings and every tank's fields
 * computed from the tank's index, so that no two tanks hold the same values. Each tank goes
 * through RecountSensors once its sensor arrays are filled. The whole array then goes through
 * NormaliseTanks once, after the loop, before the state is returned by value.
 */
#include "PopulatedState.h"

#include <string>

#include "model/TankRules.h"

using namespace model;

SystemState PopulatedState() {
    SystemState state;
    state.ComSettings.ComPort = 3;
    state.MeasurementSettings = {2500, 7000};
    for (int i = 0; i < TankCount; ++i) {
        STankParams& t = state.Tanks[i];
        // n is the index as unsigned, for the uint32 fields; T uses the signed i because it goes
        // below zero: tank 0 gets -35, tank 15 gets 70.
        const auto n = static_cast<std::uint32_t>(i);
        t.Table = "/opt/site/tables/tank" + std::to_string(i + 1) + ".txt";
        t.Version = "HL-2.1." + std::to_string(100 + i);
        t.Copyright = "(c) Site instruments, tank " + std::to_string(i + 1);
        t.Hsens = 180000 + 1000 * n;
        t.Hadd = 150 + n;
        t.Hoil = 95000 + 1234 * n;
        t.Hh2o = 1200 + 10 * n;
        t.Hlay1 = 40000 + 100 * n;
        t.T = -35 + 7 * i;
        t.P = 8300 + n;
        for (int j = 0; j < ThermometerCount; ++j) {
            t.HT[j] = 1500 + 2000 * static_cast<std::uint32_t>(j);
            // Readings spread around the tank's T: on tank 0, thermometer 0 reads -39 and
            // thermometer 4 reads -35.
            t.Tn[j] = t.T + j - 4;
            t.IDT[j] = {0x28,
                        static_cast<std::uint8_t>(i),
                        static_cast<std::uint8_t>(j),
                        0x11,
                        0x22,
                        0x33,
                        0x44,
                        0x55};
        }
        for (int k = 0; k < DensitometerCount; ++k) {
            // Densitometer heights step by 5000: 3000, 8000, 13000, and so on.
            t.HP[k] = 3000 + 5000 * static_cast<std::uint32_t>(k);
            t.Pn[k] = t.P + static_cast<std::uint32_t>(k);
            t.TPn[k] = t.T + k;
            t.Padd[k] = 10 + static_cast<std::uint32_t>(k);
            t.IDP[k] = {
                0x28, 0xFF, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(k), 0x01, 0x02,
                0x03, 0x04};
        }
        // Runs only after the thermometer and densitometer loops have set every entry of this
        // tank.
        RecountSensors(t);
    }
    NormaliseTanks(state.Tanks);
    return state;
}
