/*
 * Helpers for the sensor window tests. Local turns a number written with '.' and '-' into the
 * system locale's form, and StoredField reads the record member an edit Tag stands for.
 * FillDistinct fills a record with values that differ by seed. TankMembers lists every member of
 * STankParams with whether "apply to all" copies it and a function that copies just that member.
 */
#include "TankRecords.h"

#include <QLocale>

using namespace model;

// The text is taken by value, so every '.' and '-' can be replaced in the copy: "-0.25" becomes
// "-0,25" where the locale uses a comma, with the locale's own minus sign.
QString Local(QString text) {
    const QLocale locale = QLocale::system();
    return text.replace('.', locale.decimalPoint()).replace('-', locale.negativeSign());
}

// Tags 100 to 103 are the two texts and two heights, for which the texts return their lengths. Any
// other tag picks a column by its tens digit and a sensor index by its units digit, and
// identifiers return only their first byte. For example, tag 52 gives Padd[2]. A tag whose tens
// digit matches no column, such as 104, returns -1.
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
    // resize pads Version with spaces, or cuts it, to exactly 10 characters, the length the window
    // keeps.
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
        // Heights are 1000 apart per sensor and shift by the seed: seed 2, sensor 3 gives 500 +
        // 3000 + 2 = 3502.
        t.HT[j] = 500 + 1000 * j + s;
        // With j = 1 and seed 2, Tn is 150 - 3 - 2 = 145, which is 14.5 in tenths.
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
    // The counts are the same for every seed, so a caller that needs tanks told apart by count
    // sets them afterwards.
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

namespace {

// Member is a pointer to a data member, so each instance copies just that one member from one
// record to another.
template <auto Member>
void Take(const STankParams& from, STankParams& to) {
    to.*Member = from.*Member;
}

}  // namespace

const std::vector<TankMember>& TankMembers() {
    // The table is built once on first call and shared by all callers, and it lists the Copied
    // members first and then the Kept ones.
    static const std::vector<TankMember> members = {
        // What describes the gauge and its sensors: texts, table file, identifiers, heights and
        // spot readings.
        {"Version", OnApplyToAll::Copied, Take<&STankParams::Version>},
        {"Copyright", OnApplyToAll::Copied, Take<&STankParams::Copyright>},
        {"Table", OnApplyToAll::Copied, Take<&STankParams::Table>},
        {"IDT", OnApplyToAll::Copied, Take<&STankParams::IDT>},
        {"HT", OnApplyToAll::Copied, Take<&STankParams::HT>},
        {"Tn", OnApplyToAll::Copied, Take<&STankParams::Tn>},
        {"IDP", OnApplyToAll::Copied, Take<&STankParams::IDP>},
        {"HP", OnApplyToAll::Copied, Take<&STankParams::HP>},
        {"Pn", OnApplyToAll::Copied, Take<&STankParams::Pn>},
        {"Padd", OnApplyToAll::Copied, Take<&STankParams::Padd>},
        {"TPn", OnApplyToAll::Copied, Take<&STankParams::TPn>},
        {"Hsens", OnApplyToAll::Copied, Take<&STankParams::Hsens>},
        {"Hadd", OnApplyToAll::Copied, Take<&STankParams::Hadd>},
        // The tank's own levels, average temperature and density, its sensor counts, and what a
        // measurement derives.
        {"Hoil", OnApplyToAll::Kept, Take<&STankParams::Hoil>},
        {"Hh2o", OnApplyToAll::Kept, Take<&STankParams::Hh2o>},
        {"Hlay1", OnApplyToAll::Kept, Take<&STankParams::Hlay1>},
        {"T", OnApplyToAll::Kept, Take<&STankParams::T>},
        {"P", OnApplyToAll::Kept, Take<&STankParams::P>},
        {"NumDT", OnApplyToAll::Kept, Take<&STankParams::NumDT>},
        {"NumDP", OnApplyToAll::Kept, Take<&STankParams::NumDP>},
        {"CalTable", OnApplyToAll::Kept, Take<&STankParams::CalTable>},
        {"Preduced", OnApplyToAll::Kept, Take<&STankParams::Preduced>},
        {"Vmax", OnApplyToAll::Kept, Take<&STankParams::Vmax>},
        {"Voil", OnApplyToAll::Kept, Take<&STankParams::Voil>},
        {"Moil", OnApplyToAll::Kept, Take<&STankParams::Moil>},
    };
    return members;
}
