"""The built program offscreen behind a socat pair, asked every read command by two independent
hosts: pyserial, which checks whole frames built here, and sondrix-host, whose decoded fields are
checked in human units. Also the unit filter, bad check sums, and requests split or doubled."""

import time
import unittest

from e2e_hosts import frame, hex_text, host_tool, status_reply
from sondrix_e2e import TANK1, RunningProgram

# Request body -> reply body for the prepared folder (tank 1 = unit 0). Volume and mass come from
# the table: 12345 l + 3.5 mm x 8.2 l/mm at the level of 1503.5 mm, less 50 l of water at 50.0 mm,
# gives 12323.7 l, and 850.0 kg/m3 of it 10475.1 kg.
READS = [
    ("version", "@000100", "@00010A" + hex_text(TANK1["Version"])),
    ("copyright", "@000200", "@000219" + hex_text(TANK1["Copyright"])),
    ("thermometer 1 height", "@00030101", "@0003030103E8"),
    ("thermometer 2 height", "@00030102", "@0003030207D0"),
    ("densitometer 1 height", "@00030109", "@0003030905DC"),
    ("density correction 1", "@0003010D", "@0003030D000F"),
    ("thermometer 1 ID", "@00030181", "@00030981" + TANK1["IDT0"]),
    ("densitometer 1 ID", "@00030189", "@00030989" + TANK1["IDP0"]),
    ("stand height", "@00030190", "@0003039005DC"),
    ("sensor height, scaled", "@00030191", "@00030391" + "00C0"),
    ("parameter 0x0C is none", "@0003010C", None),
    ("level", "@000400", "@00040405DF0500"),
    ("water with stand", "@000500", "@00050400C80000"),
    ("average temperature", "@000600", "@000604FF190302"),
    ("thermometer 1", "@00070101", "@00070501FF190100"),
    ("thermometer 2", "@00070102", "@0007050200150500"),
    ("thermometer 3 not fitted", "@00070103", "@0007050300000090"),
    ("thermometer 9 is none", "@00070109", None),
    ("average density", "@000800", "@00080403520001"),
    ("reduced density", "@000900", "@00090403520001"),
    ("densitometer 1 corrected", "@000A0101", "@000A050103540500"),
    ("densitometer 2 not fitted", "@000A0102", "@000A0502000000B0"),
    ("densitometer 4 is none", "@000A0104", None),
    ("status", "@000C00", "@000C020007"),
    ("sensor configuration", "@000D00", "@000D0C00C005DC020103E807D005DC"),
    ("layer", "@000E0101", "@000E030104D2"),
    ("densitometer 0 temperature", "@000F0100", "@000F0500000C0300"),
    ("densitometer 1 temperature", "@000F0101", "@000F0501FF000500"),
    ("densitometer 3 is none", "@000F0103", None),
    ("volume", "@001000", "@001006000030230700"),
    ("mass", "@001100", "@001106000028EB0100"),
    ("tank 2 level", "@010400", "@01040402BC0000"),
    ("tank 2 has no table", "@011000", "@011006000000000000"),
    ("tank 16 defaults", "@0F0100", "@0F010A" + hex_text("0000000000")),
]

# sondrix-host words -> decoded fields, for the same folder.
TOOL_READS = [
    (["version", 0], {"version": '"SX-2.1.0ab"'}),
    (["copyright", 0], {"copyright": '"(C) Tank Gauge Works 2024"'}),
    (["param", 0, 1], {"parameter": "0x01", "HT1": "1000 mm"}),
    (["param", 0, 9], {"HP1": "1500 mm"}),
    (["param", 0, "0x0D"], {"Padd1": "1.5 kg/m3"}),
    (["param", 0, "0x81"], {"IDT1": "28FF000001020304"}),
    (["param", 0, "0x89"], {"IDP1": "2901020304050607"}),
    (["param", 0, "0x90"], {"Hadd": "150.0 mm"}),
    (["param", 0, "0x91"], {"Hsens-scaled": "192"}),
    (["level", 0], {"level": "1503.5 mm"}),
    (["water", 0], {"water+stand": "200.0 mm"}),
    (["temperature", 0], {"temperature": "-25.3 °C", "thermometers": "2"}),
    (["thermometer", 0, 1], {"thermometer": "1", "temperature": "-25.1 °C"}),
    (["thermometer", 0, 3], {"thermometer": "3", "fitted": "no"}),
    (["density", 0], {"density": "850.0 kg/m3", "densitometers": "1"}),
    (["reduced-density", 0], {"reduced-density": "850.0 kg/m3"}),
    (["densitometer", 0, 1], {"densitometer": "1", "density": "852.5 kg/m3"}),
    (["status", 0], {"state": "idle"}),
    (["sensors", 0], {"Hadd": "150.0 mm", "thermometers": "2", "densitometers": "1",
                      "HT1": "1000 mm", "HT2": "2000 mm", "HP1": "1500 mm"}),
    (["layer", 0, 1], {"layer": "1", "level": "1234 mm"}),
    (["densitometer-temperature", 0, 0], {"temperature": "12.3 °C"}),
    (["volume", 0], {"volume": "12323.7 l"}),
    (["mass", 0], {"mass": "10475.1 kg"}),
    (["0x04", 1], {"level": "700.0 mm"}),
    (["volume", 1], {"volume": "0.0 l"}),
]


class PyserialReads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.running = RunningProgram(cls)
        cls.host = cls.running.host

    def test_every_read_command(self):
        for name, request, reply in READS:
            with self.subTest(name):
                if reply is None:
                    self.host.send(frame(request))
                    self.assertTrue(self.host.silent(), name)
                else:
                    self.assertEqual(self.host.ask(frame(request)), frame(reply))

    def test_unit_filter(self):
        cases = [
            ("@0F0C00", status_reply(0x0F)),
            ("@100C00", None),
            ("@FF0C00", None),
            # The broadcast unit has a status but no tank behind it.
            ("@F00C00", status_reply(0xF0)),
            ("@F00400", None),
        ]
        for request, reply in cases:
            with self.subTest(request):
                if reply is None:
                    self.host.send(frame(request))
                    self.assertTrue(self.host.silent())
                else:
                    self.assertEqual(self.host.ask(frame(request)), reply)

    def test_bad_check_sum_gets_silence(self):
        good = frame("@000400")
        bad = good[:-4] + "%02X" % (int(good[-4:-2], 16) ^ 1) + "*\r"
        self.host.send(bad)
        self.assertTrue(self.host.silent())
        self.assertEqual(self.host.ask(good), frame("@00040405DF0500"))

    def test_a_request_split_over_two_reads_is_not_joined(self):
        whole = frame("@000400")
        self.host.send(whole[:5])
        # A gap on the line, so that the halves arrive as two reads.
        self.assertTrue(self.host.silent(0.2))
        self.host.port.write(whole[5:].encode())
        self.assertTrue(self.host.silent())
        self.assertEqual(self.host.ask(whole), frame("@00040405DF0500"))

    def test_of_two_requests_in_one_read_only_the_first_is_answered(self):
        for first, second, reply in [("@000C00", "@000400", status_reply(0)),
                                     ("@000400", "@000C00", frame("@00040405DF0500"))]:
            with self.subTest(first):
                self.host.send(frame(first) + frame(second))
                self.assertEqual(self.host.read_frame(3), reply)
                self.assertTrue(self.host.silent())

    def test_lower_case_request_and_trailing_bytes(self):
        request = "@000c00"
        self.assertEqual(self.host.ask(frame(request) + "junk"), status_reply(0))


class HostToolReads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.running = RunningProgram(cls)
        # The host tool opens the line itself; pyserial stays out of its way.
        cls.running.host.close()
        cls.device = cls.running.host_end

    def test_every_read_command(self):
        for words, fields in TOOL_READS:
            with self.subTest(" ".join(map(str, words))):
                result = host_tool(self.device, *words)
                self.assertEqual(result.status, 0, result)
                for name, value in fields.items():
                    self.assertEqual(result.fields.get(name), value, result)

    def test_the_reply_is_shown_raw_as_well(self):
        result = host_tool(self.device, "level", 0)
        self.assertIn("-> @00040044*\\r\n", result.out)
        self.assertEqual(result.reply(), frame("@00040405DF0500").replace("\r", "\\r"))

    def test_no_reply_exits_with_2(self):
        cases = [["level", 0x10], ["thermometer", 0, 9], ["raw", "@000C0034*\\r"]]
        for words in cases:
            with self.subTest(" ".join(map(str, words))):
                result = host_tool(self.device, *words, timeout_ms=300)
                self.assertEqual(result.status, 2, result)
                self.assertIn("no reply within 300 ms", result.out)

    def test_raw_and_frame_send_what_they_are_given(self):
        result = host_tool(self.device, "raw", "@000C0033*\\r")
        self.assertEqual((result.status, result.fields.get("state")), (0, "idle"), result)
        result = host_tool(self.device, "frame", "@0F0400")
        self.assertEqual((result.status, result.fields.get("level")), (0, "0.0 mm"), result)

    def test_poll_counts_every_reply(self):
        start = time.monotonic()
        result = host_tool(self.device, "poll", "--every", 300, "--count", 2, "0,1",
                           "level,volume")
        self.assertEqual(result.status, 0, result)
        lines = result.out.splitlines()
        self.assertEqual(len(lines), 9, result)
        self.assertEqual(sum("level=1503.5 mm" in line for line in lines), 2, result)
        self.assertEqual(sum("volume=0.0 l" in line for line in lines), 2, result)
        self.assertRegex(lines[-1], r"^requests 8, good 8, busy 0, no reply 0, bad FCS 0, "
                         r"garbled 0; latency ms min [0-9.]+ p50 [0-9.]+ p99 [0-9.]+ max [0-9.]+$")
        # The second round waits out the first one's period.
        self.assertGreaterEqual(time.monotonic() - start, 0.3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
