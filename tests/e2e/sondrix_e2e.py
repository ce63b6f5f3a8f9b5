"""The program under test: folders in temporary directories prepared with a configuration and a
calibration table, socat pairs, and the built program running offscreen in such a folder.
"""

import os
import shutil
import signal
import subprocess
import tempfile

from e2e_hosts import STARTUP_REPLY, PyHost
from e2e_processes import display_less_environment, spawn, stop, wait_for

SONDRIX = os.environ.get("SONDRIX_BINARY", "")

# Tank 1 (unit 0) has a calibration table and fitted sensors; tank 2 (unit 1) has readings but no
# table; the other tanks keep the defaults.
TANK1 = {
    "Version": "SX-2.1.0ab",
    "Copyright": "(C) Tank Gauge Works 2024",
    "Hoil": 15035, "Hh2o": 500, "T": -253,
    "Tn0": -251, "HT0": 1000, "IDT0": "28FF000001020304",
    "Tn1": 215, "HT1": 2000, "IDT1": "28AA00000000000B",
    "P": 8500, "Pn0": 8510, "Hlay1": 12345,
    "TPn0": 123, "HP0": 1500, "IDP0": "2901020304050607",
    "TPn1": -5,
    "Hadd": 1500, "Hsens": 30000, "Padd0": 15,
}
TANK2 = {"Hoil": 7000, "Hsens": 10000, "P": 7000}

# H is the top height in mm; row n is the centimetre from n * 10 mm: volume and volume per mm,
# both in cubic metres.
CAL_TABLE = "H=3000\n5=0.050 0.001\n150=12.345 0.0082\n"


def ini_text(table_path, com_port=1, convert_time=1000, auto_cycle=600000):
    """Sondrix.ini of the prepared folder. The automatic cycle is slow enough never to start a
    measurement while a test runs."""
    lines = ["[COM CONFIG]", "ComPort=%d" % com_port, "[APP CONFIG]",
             "ConvertTime=%d" % convert_time, "AutoCycle=%d" % auto_cycle,
             "[TANK1]", "Table=%s" % table_path]
    lines += ["%s=%s" % item for item in TANK1.items()]
    lines += ["[TANK2]"] + ["%s=%s" % item for item in TANK2.items()]
    return "\n".join(lines) + "\n"


def ini_section(text, name):
    """The keys of one section of an INI text, as a dict."""
    keys = {}
    inside = False
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            inside = line[1:line.find("]")].strip().lower() == name.lower()
        elif inside and "=" in line:
            key, value = line.split("=", 1)
            keys.setdefault(key.strip(), value.strip())
    return keys


class ProgramFolder:
    """A temporary folder holding a copy of the program (it finds Sondrix.ini and ports/ beside
    its own resolved path, so a link would not do), a ports folder and, on request, the
    prepared configuration and calibration table."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="sondrix-e2e-")
        self.path = self._dir.name
        shutil.copy2(SONDRIX, self.file("sondrix"))
        os.mkdir(self.file("ports"))

    def file(self, name):
        return os.path.join(self.path, name)

    def prepare(self, **ini_options):
        with open(self.file("tank1.txt"), "w") as f:
            f.write(CAL_TABLE)
        self.write_ini(ini_text(self.file("tank1.txt"), **ini_options))

    def write_ini(self, text):
        with open(self.file("Sondrix.ini"), "w", encoding="latin-1") as f:
            f.write(text)

    def ini(self):
        try:
            with open(self.file("Sondrix.ini"), encoding="latin-1") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def close(self):
        self._dir.cleanup()


class NullModem:
    """A socat pair: two pseudo-terminals under the given names, each one's output the other's
    input."""

    def __init__(self, program_end, host_end):
        self.program_end = program_end
        self.host_end = host_end
        self.process = spawn(["socat", "pty,raw,echo=0,link=" + program_end,
                              "pty,raw,echo=0,link=" + host_end], stdin=subprocess.DEVNULL)
        wait_for(lambda: self.process.poll() is not None
                 or (os.path.islink(program_end) and os.path.islink(host_end)),
                 5, "socat's links")
        if self.process.poll() is not None:
            raise AssertionError("socat ended at once with status %d" % self.process.returncode)

    def close(self):
        stop(self.process)


def program_environment():
    # The calibration table is written with "." as the decimal separator, which C.UTF-8 has.
    return display_less_environment(QT_QPA_PLATFORM="offscreen")


class Program:
    """The copied program running offscreen in its folder, its output kept in program.log."""

    def __init__(self, folder):
        self.folder = folder
        self._log = open(folder.file("program.log"), "ab")
        self.process = spawn([folder.file("sondrix")], cwd=folder.path, env=program_environment(),
                             stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)

    def terminate(self, timeout=10):
        """SIGTERM, as a logout or a service manager sends it; returns the exit status."""
        try:
            return stop(self.process, signal.SIGTERM, timeout, group=False)
        finally:
            self._log.close()

    def close(self):
        if self.process.poll() is None:
            stop(self.process, signal.SIGKILL, 5)
        self._log.close()

    def log(self):
        with open(self.folder.file("program.log"), encoding="utf-8", errors="replace") as f:
            return f.read()


class RunningProgram:
    """The prepared folder with its socat pair on COM port, the program started on it, and
    the program's start-up reply received: the common start of a test class."""

    def __init__(self, test_class, com_port=1, line=None, **ini_options):
        """line: the N of the ports/comN that the program opens, when it is not com_port."""
        line = line or com_port
        self.folder = ProgramFolder()
        test_class.addClassCleanup(self.folder.close)
        self.folder.prepare(com_port=com_port, **ini_options)
        self.host_end = self.folder.file("ports/host%d" % line)
        self.modem = NullModem(self.folder.file("ports/com%d" % line), self.host_end)
        test_class.addClassCleanup(self.modem.close)
        self.host = PyHost(self.host_end)
        test_class.addClassCleanup(self.host.close)
        self.start(test_class)

    def start(self, test_class):
        """Starts the program (again) and waits until its first measurement is over."""
        self.program = Program(self.folder)
        test_class.addClassCleanup(self.program.close)
        startup = self.host.read_frame(15)
        if startup != STARTUP_REPLY:
            raise AssertionError("start-up reply %r; program log:\n%s"
                                 % (startup, self.program.log()))
        self.host.wait_idle()
