// DispatchRequest on any received text, with tank records, settings and measurement state taken
// from the input too: the request comes first, then the texts of the records (Version, Copyright
// and the calibration table's lines, each ended by a backslash and one more byte), while the
// numbers are read from the input's end.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "hostlink/Codec.h"
#include "hostlink/Dispatcher.h"
#include "hostlink/ReplyDecoder.h"
#include "model/Measurement.h"
#include "support/ManualClock.h"

using namespace model;
using namespace hostlink;

namespace {

class NoWindow : public MeasurementDisplay {
public:
    explicit NoWindow(int tank) : tank_(tank) {}
    int CurrentTank() const override { return tank_; }
    void ShowResults(const MeasurementResults&) override {}
    void ShowMeasurementRunning(bool) override {}

private:
    int tank_;
};

// Any bit pattern, NaN and the infinities included: the table lookups can make such volumes.
float AnyFloat(FuzzedDataProvider& in) {
    const auto bits = in.ConsumeIntegral<std::uint32_t>();
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

template <class Array>
void FillNumbers(FuzzedDataProvider& in, Array& values) {
    for (auto& v : values)
        v = in.ConsumeIntegral<typename Array::value_type>();
}

// A record as the program can hold it: any number in every field that the operator, the
// configuration file or the host can set, and sensor counts within their slots.
STankParams FuzzedTank(FuzzedDataProvider& in) {
    STankParams t;
    t.Version = in.ConsumeRandomLengthString(300);
    t.Copyright = in.ConsumeRandomLengthString(300);
    for (int i = in.ConsumeIntegralInRange(0, 4); i > 0; --i)
        t.CalTable.push_back(in.ConsumeRandomLengthString(80));
    for (auto& id : t.IDT)
        FillNumbers(in, id);
    for (auto& id : t.IDP)
        FillNumbers(in, id);
    FillNumbers(in, t.HT);
    FillNumbers(in, t.HP);
    FillNumbers(in, t.Padd);
    FillNumbers(in, t.Tn);
    FillNumbers(in, t.Pn);
    FillNumbers(in, t.TPn);
    t.Hsens = in.ConsumeIntegral<std::uint32_t>();
    t.Hadd = in.ConsumeIntegral<std::uint32_t>();
    t.Hoil = in.ConsumeIntegral<std::uint32_t>();
    t.Hh2o = in.ConsumeIntegral<std::uint32_t>();
    t.Hlay1 = in.ConsumeIntegral<std::uint32_t>();
    t.T = in.ConsumeIntegral<std::int32_t>();
    t.P = in.ConsumeIntegral<std::uint32_t>();
    t.NumDT = in.ConsumeIntegralInRange(0, ThermometerCount);
    t.NumDP = in.ConsumeIntegralInRange(0, DensitometerCount);
    t.Preduced = AnyFloat(in);
    t.Vmax = AnyFloat(in);
    t.Voil = AnyFloat(in);
    t.Moil = AnyFloat(in);
    return t;
}

// What every reply must be: a sound frame that fits the link's buffer, for the unit asked, of
// the command asked or the busy reply, with every data byte its command's layout needs.
void CheckReply(std::string_view reply, const HostLinkRequest& request) {
    FUZZ_CHECK(reply.size() < MaxFrameText);
    FUZZ_CHECK(reply.find('\0') == std::string_view::npos);
    FUZZ_CHECK(reply.size() >= 3 && reply.substr(reply.size() - 2) == "*\r");
    const DecodedReply d = DecodeReply(reply);
    FUZZ_CHECK(d.frame && d.fcsOk && d.complete);
    FUZZ_CHECK(d.unit == request.unit);
    FUZZ_CHECK(d.command == request.command || d.busy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(MaxFrameText - 1);

    SystemState state;
    const STankParams live = FuzzedTank(in);
    const STankParams measured = FuzzedTank(in);
    state.Tanks.fill(live);
    state.Measured.fill(measured);
    state.MeasurementSettings.ConvertTime = in.ConsumeIntegralInRange(1000, 30000);
    state.MeasurementSettings.AutoCycle = in.ConsumeIntegralInRange(2000, 1 << 30);

    ManualClock clock;
    ManualTimer timer1(clock, in.ConsumeBool() ? 1000 : state.MeasurementSettings.ConvertTime);
    ManualTimer timer2(clock);
    ManualTimer timer3(clock);
    const NumberFormat format{in.ConsumeBool() ? "," : ".", " "};
    NoWindow window(in.ConsumeIntegralInRange(0, TankCount - 1));
    const std::optional<HostLinkRequest> request = ParseRequest(text);
    int replies = 0;
    Dispatcher dispatcher(state, timer1, timer2, timer3,
                          {[&](std::string_view reply) {
                               ++replies;
                               FUZZ_CHECK(request.has_value());
                               CheckReply(reply, *request);
                           },
                           {},
                           [&] { FinishMeasurement(state, format, window); },
                           {}});
    timer1.SetEnabled(in.ConsumeBool());
    const bool finishAfterwards = in.ConsumeBool();

    const auto first = dispatcher.DispatchRequest(text);
    FUZZ_CHECK(first.has_value() == (replies == 1));
    if (first) FUZZ_CHECK(*first == dispatcher.ReplyText());
    FUZZ_CHECK(!timer2.Enabled() && timer3.Enabled());

    // The measurement that the request may have started ends, and the same request is asked
    // again of the new snapshot.
    if (finishAfterwards && timer1.Enabled()) {
        clock.Advance(timer1.Interval());
        FUZZ_CHECK(!timer1.Enabled());
        dispatcher.DispatchRequest(text);
    }
    return 0;
}
