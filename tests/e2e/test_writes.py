"""Requests that change the program, over a socat pair: writes with their busy window and the
read-back, the measurement command, the configuration saved on SIGTERM and read at the next
start, and a ComPort above 255."""

import time
import unittest

from e2e_hosts import busy_reply, frame, host_tool, status_reply, tool_wait_idle
from sondrix_e2e import RunningProgram, ini_section


def write_request(unit, parameter, value):
    """Body of a write: a 16-bit number (an int) or an 8-byte ID (16 hex digits)."""
    data = "%04X" % (value & 0xFFFF) if isinstance(value, int) else value
    return "@%02X83%02X%02X%s" % (unit, len(data) // 2 + 1, parameter, data)


def write_reply(unit, parameter):
    return frame("@%02X8302%02X00" % (unit, parameter))


class WritesOverPyserial(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.running = RunningProgram(cls, convert_time=1500)
        cls.host = cls.running.host

    def written(self, parameter, value):
        """Writes to tank 1 and returns the seconds until the measurement behind it was over."""
        self.assertEqual(self.host.ask(frame(write_request(0, parameter, value))),
                         write_reply(0, parameter))
        start = time.monotonic()
        self.assertEqual(self.host.ask(frame("@000C00")), busy_reply(0))
        self.host.wait_idle()
        return time.monotonic() - start

    def test_writes_busy_windows_read_back_and_measurement_command(self):
        # Before any measurement of ConvertTime (1500 ms) has started, a write's measurement
        # lasts 1000 ms.
        window = self.written(0x90, 2000)
        self.assertGreater(window, 0.8)
        self.assertLess(window, 1.45)
        self.assertEqual(self.host.ask(frame("@00030190")), frame("@0003039007D0"))
        self.assertEqual(self.host.ask(frame("@000500")), frame("@00050400FA0000"))

        # Every request in the window is answered busy, a write included, which writes nothing.
        self.assertEqual(self.host.ask(frame(write_request(0, 0x90, 100))), write_reply(0, 0x90))
        for request in [write_request(0, 0x90, 2500), "@000400", "@108A00"]:
            self.assertEqual(self.host.ask(frame(request)), busy_reply(int(request[1:3], 16)))
        self.host.wait_idle()
        self.assertEqual(self.host.ask(frame("@00030190")), frame("@000303900064"))

        # A density correction of FFFF is -1: the corrected density wraps down by 0.1.
        self.written(0x0D, 0xFFFF)
        self.assertEqual(self.host.ask(frame("@0003010D")), frame("@0003030DFFFF"))
        self.assertEqual(self.host.ask(frame("@000A0101")), frame("@000A050103520900"))

        # A new ID is stored, but the count of fitted thermometers stays until the next load.
        self.written(0x83, "28CC000000000003")
        self.assertEqual(self.host.ask(frame("@00030183")),
                         frame("@0003098328CC000000000003"))
        self.assertEqual(self.host.ask(frame("@000600")), frame("@000604FF190302"))
        self.assertEqual(self.host.ask(frame("@00070103")), frame("@0007050300000090"))

        # The measurement command is not answered; it starts a measurement of ConvertTime, and
        # from then on a write's measurement lasts ConvertTime too.
        self.host.send(frame("@008A00"))
        start = time.monotonic()
        self.assertTrue(self.host.silent(0.2))
        self.assertEqual(self.host.ask(frame("@000400")), busy_reply(0))
        self.host.wait_idle()
        self.assertGreater(time.monotonic() - start, 1.3)
        self.assertGreater(self.written(0x90, 1500), 1.3)

    # Runs first (by name) and leaves the measurement's length as it was.
    def test_an_unknown_parameter_is_not_answered_but_measures(self):
        self.host.wait_idle()
        self.host.send(frame(write_request(0, 0x0C, 1)))
        self.assertTrue(self.host.silent(0.2))
        self.assertEqual(self.host.ask(frame("@000C00")), busy_reply(0))
        self.host.wait_idle()


class WritesOverHostTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.running = RunningProgram(cls)
        cls.running.host.close()
        cls.device = cls.running.host_end

    def check(self, result, status, **fields):
        self.assertEqual(result.status, status, result)
        for name, value in fields.items():
            self.assertEqual(result.fields.get(name), value, result)

    def test_write_busy_window_and_read_back(self):
        self.check(host_tool(self.device, "write", 0, "0x90", 2000), 0, written="0x90")
        self.check(host_tool(self.device, "status", 0), 1, state="busy")
        self.check(host_tool(self.device, "level", 0), 1, state="busy")
        tool_wait_idle(self.device)
        self.check(host_tool(self.device, "param", 0, "0x90"), 0, Hadd="200.0 mm")
        self.check(host_tool(self.device, "water", 0), 0, **{"water+stand": "250.0 mm"})

        self.check(host_tool(self.device, "write", 0, "0x0D", -1), 0, written="0x0D")
        tool_wait_idle(self.device)
        self.check(host_tool(self.device, "param", 0, "0x0D"), 0, Padd1="-0.1 kg/m3")

        self.check(host_tool(self.device, "write", 0, "0x84", "28dd000000000004"), 0,
                   written="0x84")
        tool_wait_idle(self.device)
        self.check(host_tool(self.device, "param", 0, "0x84"), 0, IDT4="28DD000000000004")

    def test_start_is_not_answered_and_measures(self):
        tool_wait_idle(self.device)
        result = host_tool(self.device, "start", 0, timeout_ms=300)
        self.assertEqual(result.status, 0, result)
        self.assertIn("(none expected)", result.out)
        self.check(host_tool(self.device, "status", 0), 1, state="busy")
        tool_wait_idle(self.device)


class ConfigurationAcrossRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The low 8 bits of 300 are 44: the program opens ports/com44.
        cls.running = RunningProgram(cls, com_port=300, line=44)
        cls.host = cls.running.host

    def test_what_the_host_wrote_is_saved_on_sigterm_and_read_at_the_next_start(self):
        self.assertEqual(self.host.ask(frame("@050C00")), status_reply(5))
        for parameter, value in [(0x90, 777), (0x8A, "29AB000000000002")]:
            self.assertEqual(self.host.ask(frame(write_request(0, parameter, value))),
                             write_reply(0, parameter))
            self.host.wait_idle()

        self.assertEqual(self.running.program.terminate(), 0)
        ini = self.running.folder.ini()
        self.assertEqual(ini_section(ini, "COM CONFIG").get("ComPort"), "44", ini)
        self.assertEqual(ini_section(ini, "APP CONFIG").get("ConvertTime"), "1000", ini)
        tank = ini_section(ini, "TANK1")
        self.assertEqual((tank.get("Hadd"), tank.get("IDP1"), tank.get("Hoil")),
                         ("777", "29AB000000000002", "15035"), ini)

        self.running.start(type(self))
        self.assertEqual(self.host.ask(frame("@00030190")), frame("@000303900309"))
        self.assertEqual(self.host.ask(frame("@0003018A")), frame("@0003098A29AB000000000002"))
        # Loading counts the fitted densitometers again: the new ID makes two.
        self.assertEqual(self.host.ask(frame("@000800")), frame("@00080403520002"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
