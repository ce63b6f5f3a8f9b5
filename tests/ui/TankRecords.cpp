#include "TankRecords.h"

#include <QLocale>

#include <tuple>

QString Local(QString text) {
    const QLocale locale = QLocale::system();
    return text.replace('.', locale.decimalPoint()).replace('-', locale.negativeSign());
}

std::int64_t StoredField(const STankParams& tank, int tag) {
    const int i = tag % 10;
    switch (tag) {
        case 100:
            return static_cast<std::int64_t>(tank.Version.size());
        case 101:
            return static_cast<std::int64_t>(tank.Copyright.size());
        case 102:
            return tank.Hsens;
        case 103:
            return tank.Hadd;
    }
    switch (tag / 10) {
        case 0:
            return tank.HT[i];
        case 1:
            return tank.IDT[i][0];
        case 2:
            return tank.Tn[i];
        case 3:
            return tank.HP[i];
        case 4:
            return tank.IDP[i][0];
        case 5:
            return tank.Padd[i];
        case 6:
            return tank.TPn[i];
        case 7:
            return tank.Pn[i];
    }
    return -1;
}

void FillDistinct(STankParams& t, int seed) {
    const auto s = static_cast<std::uint32_t>(seed);
    t.Table = "/opt/sondrix/tables/tank" + std::to_string(seed + 1) + ".txt";
    // Texts of the lengths the window keeps, so that leaving an edit changes nothing.
    t.Version = "2.1." + std::to_string(seed) + " b19";
    t.Version.resize(10, ' ');
    t.Copyright = "(c) MERVA 2005, tank " + std::to_string(seed + 1);
    t.Copyright.resize(24, ' ');
    for (std::uint32_t j = 0; j < ThermometerCount; ++j) {
        t.IDT[j] = {0x28,
                    static_cast<std::uint8_t>(s),
                    static_cast<std::uint8_t>(j),
                    0x4C,
                    0x1E,
                    0x05,
                    0x00,
                    static_cast<std::uint8_t>(0xA0 + j)};
        t.HT[j] = 500 + 1000 * j + s;
        t.Tn[j] = static_cast<std::int32_t>(150 - 3 * j - s);
    }
    for (std::uint32_t k = 0; k < DensitometerCount; ++k) {
        t.IDP[k] = {0x3D, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(k), 0, 0, 0, 0,
                    0x01};
        t.HP[k] = 800 + 2500 * k + s;
        t.Padd[k] = 5 + k + s;
        t.TPn[k] = static_cast<std::int32_t>(148 - 2 * k - s);
        t.Pn[k] = 8500 + 12 * k + s;
    }
    t.Hsens = 90000 + s;
    t.Hadd = 1500 + s;
    t.NumDT = 8;
    t.NumDP = 3;
    t.Hoil = 60000 + s;
    t.Hh2o = 500 + s;
    t.Hlay1 = 30000 + s;
    t.T = 151 + seed;
    t.P = 8510 + s;
    t.CalTable = {"H=9000", std::to_string(seed)};
    t.Preduced = 1.5f + static_cast<float>(seed);
    t.Vmax = 2.5f + static_cast<float>(seed);
    t.Voil = 3.5f + static_cast<float>(seed);
    t.Moil = 4.5f + static_cast<float>(seed);
}

void WithSensorParametersOf(const STankParams& source, STankParams& tank) {
    tank.Version = source.Version;
    tank.Copyright = source.Copyright;
    tank.Table = source.Table;
    tank.IDT = source.IDT;
    tank.IDP = source.IDP;
    tank.HT = source.HT;
    tank.HP = source.HP;
    tank.Tn = source.Tn;
    tank.Padd = source.Padd;
    tank.TPn = source.TPn;
    tank.Pn = source.Pn;
    tank.Hsens = source.Hsens;
    tank.Hadd = source.Hadd;
}

namespace {

auto Members(const STankParams& t) {
    return std::tie(t.CalTable, t.Table, t.Version, t.Copyright, t.IDT, t.IDP, t.HT, t.HP, t.Hsens,
                    t.Hadd, t.NumDP, t.Padd, t.NumDT, t.Hoil, t.Hh2o, t.Hlay1, t.T, t.Tn, t.P, t.Pn,
                    t.TPn, t.Preduced, t.Vmax, t.Voil, t.Moil);
}

}  // namespace

bool SameRecord(const STankParams& a, const STankParams& b) {
    return Members(a) == Members(b);
}
