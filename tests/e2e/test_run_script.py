"""The README's run command, scripts/run.sh, in a temporary copy of what it needs (the scripts,
and copies of the built program and host tool in build/), with no display and without
installing or building (--no-build). Its settings folder is run/, beside build/."""

import os
import shutil
import re
import signal
import subprocess
import tempfile
import time
import unittest

from e2e_hosts import HOST_TOOL, host_tool, tool_wait_idle
from e2e_processes import (Command, closes_on_signals, display_less_environment, group_members,
                           wait_for)
from sondrix_e2e import CAL_TABLE, SONDRIX, NullModem, ini_section, ini_text

SOURCE_DIR = os.environ.get("SONDRIX_SOURCE_DIR", "")
# The start of a headless status line: its timestamp, then the key.
STAMP = r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} "


class RunTree(unittest.TestCase):
    """A temporary copy of what run.sh needs."""

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="sondrix-run-")
        self.addCleanup(self._dir.cleanup)
        self.tree = self._dir.name
        os.mkdir(self.file("scripts"))
        os.mkdir(self.file("build"))
        for name in ("run.sh", "start.sh"):
            shutil.copy2(os.path.join(SOURCE_DIR, "scripts", name), self.file("scripts"))
        # Copies: the program finds its folder through its own resolved path.
        shutil.copy2(SONDRIX, self.file("build/sondrix"))
        shutil.copy2(HOST_TOOL, self.file("build/sondrix-host"))

    def file(self, name):
        return os.path.join(self.tree, name)

    def run_script(self, *options, env=None):
        script = Command(["bash", self.file("scripts/run.sh"), "--no-build"] + list(options),
                         self.tree, env)
        self.addCleanup(script.close)
        return script

    def ended(self, script):
        """Waits for the script's end and checks that nothing it started lives on."""
        self.assertEqual(script.ended(), (0, []), script.text())


class RunCommand(RunTree):
    def test_null_modem_headless_and_ctrl_c(self):
        os.mkdir(self.file("run"))
        with open(self.file("run/Sondrix.ini"), "w") as f:
            f.write("[COM CONFIG]\nComPort=300\n")
        script = self.run_script()
        host = script.wait_line(r"the host's end is (\S+)$").group(1)
        # ComPort 300 keeps its low 8 bits.
        self.assertEqual(host, self.file("run/ports/host44"))
        example = script.wait_line(r"^Try:  (.+)$").group(1).split()
        self.assertEqual(example, [self.file("build/sondrix-host"), host, "status", "0"])
        script.wait_line(r"^No display: Sondrix runs headless; its status lines follow\.$")
        script.wait_line(r"Ctrl\+C stops it, and its settings are saved")
        script.wait_line(STAMP + r"started %s$" % re.escape(self.file("run")))
        script.wait_line(STAMP + r"port-opened COM44 %s$" % re.escape(self.file("run/ports/com44")))

        # The example as printed. While the program starts there is no reply, and then the
        # first measurement answers busy for a second.
        deadline = time.monotonic() + 10
        while True:
            completed = subprocess.run(example, capture_output=True, text=True, timeout=10)
            if completed.returncode not in (1, 2) or time.monotonic() > deadline:
                break
            time.sleep(0.02)
        self.assertEqual(completed.returncode, 0, completed)
        self.assertIn("state=idle", completed.stdout)
        self.assertEqual(host_tool(host, "write", 0, "0x90", 4321).status, 0)

        # Ctrl+C in a terminal signals the whole foreground process group.
        os.killpg(script.process.pid, signal.SIGINT)
        script.wait_line(STAMP + r"stopped settings saved$")
        self.ended(script)
        with open(self.file("run/Sondrix.ini")) as f:
            ini = f.read()
        self.assertEqual(ini_section(ini, "COM CONFIG").get("ComPort"), "44", ini)
        self.assertEqual(ini_section(ini, "TANK1").get("Hadd"), "4321", ini)
        # Nothing of the settings lands in build/, which a rebuild may remove.
        self.assertEqual(sorted(os.listdir(self.file("build"))), ["sondrix", "sondrix-host"])
        # socat took its links along, and the ports folder it was given went too.
        self.assertFalse(os.path.exists(self.file("run/ports")))

    def test_your_own_port_is_used_as_it_is(self):
        os.makedirs(self.file("run/ports"))
        line = NullModem(self.file("run/ports/com1"), self.file("far-end"))
        self.addCleanup(line.close)
        script = self.run_script()
        script.wait_line(r"^Sondrix uses your own .*/run/ports/com1 as COM1\.$")
        tool_wait_idle(self.file("far-end"))
        self.assertFalse(os.path.lexists(self.file("run/ports/host1")))

        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)
        self.assertTrue(os.path.islink(self.file("run/ports/com1")))
        self.assertTrue(os.path.exists(self.file("run/Sondrix.ini")))

    def test_what_a_killed_pair_left_is_replaced(self):
        os.makedirs(self.file("run/ports"))
        for name in ("com1", "host1"):
            os.symlink("/dev/pts/999999", self.file("run/ports/" + name))
        script = self.run_script()
        host = script.wait_line(r"the host's end is (\S+)$").group(1)
        tool_wait_idle(host)
        # A signal to the script alone: the script stops the program and then socat.
        script.process.send_signal(signal.SIGTERM)
        self.ended(script)
        # The folder was there before: it stays, without the pair's links.
        self.assertEqual(os.listdir(self.file("run/ports")), [])

    def test_your_own_link_to_an_absent_device_is_kept(self):
        os.makedirs(self.file("run/ports"))
        os.symlink("/dev/ttyUSB-unplugged", self.file("run/ports/com1"))
        script = self.run_script()
        script.wait_line(r"your .*/run/ports/com1 leads nowhere; is the device there\?$")
        script.wait_line(r"^Sondrix uses your own .*/run/ports/com1 as COM1\.$")
        # No port to ask whether it runs; it can be stopped once it catches the signals.
        wait_for(lambda: closes_on_signals(script.process.pid), 10, "the program to start")
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)
        self.assertEqual(os.readlink(self.file("run/ports/com1")), "/dev/ttyUSB-unplugged")
        self.assertFalse(os.path.lexists(self.file("run/ports/host1")))

    def test_a_scenario_named_from_where_the_script_is_called(self):
        with open(self.file("rise.json"), "w") as f:
            f.write('{"name": "Rise", "steps": [{"at": 0, "tanks": [1], '
                    '"set": {"temperature": 21.5}}]}')
        script = self.run_script("--scenario", "rise.json")
        host = script.wait_line(r"the host's end is (\S+)$").group(1)
        script.wait_line(STAMP + r"scenario-loaded Rise: %s, 1 step$"
                         % re.escape(self.file("rise.json")))
        script.wait_line(STAMP + r"scenario-step 1/1 at 0\.0 s: tanks 1$")
        tool_wait_idle(host)
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)
        with open(self.file("run/Sondrix.ini")) as f:
            self.assertEqual(ini_section(f.read(), "TANK1").get("T"), "215")

    def test_a_bad_scenario_ends_the_run_with_64(self):
        with open(self.file("bad.json"), "w") as f:
            f.write('{"steps": [{"at": 0, "tanks": [17], "stop": true}]}')
        script = self.run_script("--scenario", "bad.json")
        script.wait_line(STAMP + r"scenario-refused .*/bad\.json: step 1, field \"tanks\[0\]\": ")
        self.assertEqual(script.ended(), (64, []), script.text())
        self.assertFalse(os.path.exists(self.file("run/Sondrix.ini")))
        self.assertFalse(os.path.exists(self.file("run/ports")))

    def test_help_and_a_wrong_option(self):
        run = os.path.join(self.tree, "scripts/run.sh")
        completed = subprocess.run(["bash", run, "--help"], capture_output=True, text=True,
                                   timeout=10)
        self.assertEqual(completed.returncode, 0)
        self.assertIn("usage: scripts/run.sh [--device PATH] [--no-build]", completed.stdout)
        self.assertIn("--no-build skips installing and building", completed.stdout)
        self.assertIn("--scenario FILE loads a scenario and starts it", completed.stdout)
        completed = subprocess.run(["bash", run, "--bogus"], capture_output=True, text=True,
                                   timeout=10)
        self.assertEqual(completed.returncode, 64)
        self.assertIn("unknown option --bogus", completed.stderr)


class SettingsFolder(RunTree):
    """run/ holds the settings and is where the program runs; build/ holds only programs."""

    def start_idle(self, **kwargs):
        script = self.run_script(**kwargs)
        host = script.wait_line(r"the host's end is (\S+)$").group(1)
        tool_wait_idle(host)
        return script, host

    def test_settings_outlive_the_build_folder(self):
        # A table named without a path is looked for where the program runs: run/.
        os.mkdir(self.file("run"))
        with open(self.file("run/tank1.txt"), "w") as f:
            f.write(CAL_TABLE)
        with open(self.file("run/Sondrix.ini"), "w") as f:
            f.write(ini_text("tank1.txt"))
        script, host = self.start_idle()
        self.assertEqual(host, self.file("run/ports/host1"))
        self.assertEqual(os.readlink("/proc/%d/cwd" % program_pid(script)), self.file("run"))
        self.assertEqual(host_tool(host, "volume", 0).fields.get("volume"), "12323.7 l")
        self.assertEqual(host_tool(host, "write", 0, "0x90", 2500).status, 0)
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)

        # rm -rf build, and a build anew.
        shutil.rmtree(self.file("build"))
        os.mkdir(self.file("build"))
        shutil.copy2(SONDRIX, self.file("build/sondrix"))
        shutil.copy2(HOST_TOOL, self.file("build/sondrix-host"))
        script, host = self.start_idle()
        self.assertEqual(host_tool(host, "param", 0, "0x90").fields.get("Hadd"), "250.0 mm")
        self.assertEqual(host_tool(host, "volume", 0).fields.get("volume"), "12323.7 l")
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)

    def test_settings_left_in_build_are_carried_over_once(self):
        with open(self.file("build/Sondrix.ini"), "w") as f:
            f.write("[COM CONFIG]\nComPort=7\n")
        script, host = self.start_idle()
        self.assertEqual(host, self.file("run/ports/host7"))
        self.assertIn("Settings now live in run/: build/Sondrix.ini copied to run/Sondrix.ini.",
                      script.text())
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)

        # run/ has its own now: an old build/Sondrix.ini never overwrites it.
        with open(self.file("build/Sondrix.ini"), "w") as f:
            f.write("[COM CONFIG]\nComPort=9\n")
        script, host = self.start_idle()
        self.assertEqual(host, self.file("run/ports/host7"))
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)
        self.assertNotIn("copied", script.text())
        with open(self.file("build/Sondrix.ini")) as f:
            self.assertEqual(f.read(), "[COM CONFIG]\nComPort=9\n")

    def test_a_second_run_on_the_same_folder_is_refused(self):
        first, host = self.start_idle()
        second = self.run_script()
        second.wait_line(r"^Sondrix uses your own .*/run/ports/com1 as COM1\.$")
        second.wait_line(STAMP + r"instance-running .*%d" % program_pid(first))
        self.assertEqual(second.ended(), (69, []), second.text())
        # The first one still answers, on its own port.
        self.assertTrue(os.path.islink(self.file("run/ports/host1")))
        self.assertEqual(host_tool(host, "write", 0, "0x90", 1234).status, 0)
        os.killpg(first.process.pid, signal.SIGINT)
        self.ended(first)
        with open(self.file("run/Sondrix.ini")) as f:
            self.assertEqual(ini_section(f.read(), "TANK1").get("Hadd"), "1234")

    def test_a_platform_of_yours_is_kept(self):
        script, host = self.start_idle(env=display_less_environment(QT_QPA_PLATFORM="offscreen"))
        script.wait_line(r"^Sondrix runs offscreen \(QT_QPA_PLATFORM=offscreen\), without "
                         r"windows\.$")
        with open("/proc/%d/cmdline" % program_pid(script), "rb") as f:
            arguments = f.read().split(b"\0")[1:-1]
        self.assertEqual(arguments, [b"--dir", self.file("run").encode()])
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)
        self.assertNotIn("No display", script.text())
        with open(self.file("run/Sondrix.ini")) as f:
            self.assertIn("[TANK16]", f.read())


def program_pid(script):
    """The pid of the program that the script started."""
    def find():
        for pid in group_members(script.process.pid):
            try:
                with open("/proc/%d/comm" % pid) as f:
                    if f.read().strip() == "sondrix":
                        return pid
            except OSError:
                pass
        return None
    return wait_for(find, 10, "the program")


class DeviceLinks(RunTree):
    """--device makes run/ports/comN a link to the device for as long as the program runs,
    and never touches a comN that it did not make."""

    def setUp(self):
        super().setUp()
        self.line = NullModem(self.file("adapter"), self.file("far-end"))
        self.addCleanup(self.line.close)
        self.com = self.file("run/ports/com1")

    def start_on_the_adapter(self):
        script = self.run_script("--device", "adapter")
        used = script.wait_line(r"^Sondrix uses (\S+) as COM1 \((\S+)\)\.$")
        self.assertEqual(used.groups(), (self.file("adapter"), self.com))
        self.assertEqual(os.readlink(self.com), self.file("adapter"))
        tool_wait_idle(self.file("far-end"))
        return script

    def test_the_link_goes_when_the_script_ends(self):
        endings = [
            # A signal to the script alone reaches the program as SIGTERM.
            ("SIGTERM to the script", lambda s: s.process.send_signal(signal.SIGTERM)),
            ("Ctrl+C", lambda s: os.killpg(s.process.pid, signal.SIGINT)),
            ("the program ends", lambda s: os.kill(program_pid(s), signal.SIGTERM)),
        ]
        for name, end in endings:
            with self.subTest(name):
                script = self.start_on_the_adapter()
                end(script)
                self.ended(script)
                with open(self.file("run/Sondrix.ini")) as f:
                    self.assertIn("[TANK16]", f.read())
                # The ports folder was made for the link, and goes with it: the next plain run
                # makes its null-modem rather than meet a port that leads nowhere.
                self.assertFalse(os.path.lexists(self.com))
                self.assertFalse(os.path.exists(self.file("run/ports")))
                self.assertIsNone(self.line.process.poll())

    def test_what_a_killed_pair_left_is_replaced_and_goes_too(self):
        os.makedirs(self.file("run/ports"))
        for name in ("com1", "host1"):
            os.symlink("/dev/pts/999999", self.file("run/ports/" + name))
        script = self.start_on_the_adapter()
        self.assertFalse(os.path.lexists(self.file("run/ports/host1")))
        script.process.send_signal(signal.SIGTERM)
        self.ended(script)
        # The folder was there before: it stays.
        self.assertEqual(os.listdir(self.file("run/ports")), [])

    def test_a_link_put_in_its_place_meanwhile_stays(self):
        script = self.start_on_the_adapter()
        replacement = self.file("run/ports/com1.new")
        os.symlink("/dev/ttyUSB-yours", replacement)
        os.rename(replacement, self.com)
        script.process.send_signal(signal.SIGTERM)
        self.ended(script)
        self.assertEqual(os.readlink(self.com), "/dev/ttyUSB-yours")

    def test_your_own_link_to_the_same_device_is_used_and_kept(self):
        os.makedirs(self.file("run/ports"))
        os.symlink(self.file("adapter"), self.com)
        script = self.run_script("--device", "adapter")
        script.wait_line(r"^Sondrix uses your own .*/run/ports/com1, a link to "
                         r".*/adapter, as COM1\.$")
        tool_wait_idle(self.file("far-end"))
        os.killpg(script.process.pid, signal.SIGINT)
        self.ended(script)
        self.assertEqual(os.readlink(self.com), self.file("adapter"))

    def test_your_own_com_port_is_never_replaced(self):
        def dead_link():
            os.symlink("/dev/ttyUSB-unplugged", self.com)

        def live_pair():
            pair = NullModem(self.com, self.file("run/ports/host1"))
            self.addCleanup(pair.close)

        def a_file():
            with open(self.com, "w") as f:
                f.write("mine\n")

        for name, make in [("a link to another device", dead_link),
                           ("a pair that runs", live_pair), ("a file", a_file)]:
            with self.subTest(name):
                os.makedirs(self.file("run/ports"), exist_ok=True)
                make()
                before = sorted(os.listdir(self.file("run/ports")))
                target = os.readlink(self.com) if os.path.islink(self.com) else None
                script = self.run_script("--device", "adapter")
                script.wait_line(r"^start\.sh: .*/run/ports/com1 is there already, and not "
                                 r"from this script; remove it to use --device, or start "
                                 r"without --device to use it$")
                self.assertEqual(script.ended(), (69, []), script.text())
                self.assertEqual(sorted(os.listdir(self.file("run/ports"))), before)
                if target:
                    self.assertEqual(os.readlink(self.com), target)
                shutil.rmtree(self.file("run/ports"), ignore_errors=True)
                if os.path.lexists(self.file("run/ports")):
                    os.remove(self.file("run/ports"))

    def test_a_missing_device_leaves_nothing_behind(self):
        script = self.run_script("--device", "no-such-adapter")
        script.wait_line(r"^start\.sh: there is no device .*/no-such-adapter$")
        self.assertEqual(script.ended(), (69, []), script.text())
        self.assertFalse(os.path.exists(self.file("run/ports")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
