"""`cmake --install` into a temporary prefix: what lands where, and the installed launcher
running the installed program headless on a socat pair for a user whose home is a temporary
folder."""

import configparser
import filecmp
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from e2e_hosts import host_tool, tool_wait_idle
from e2e_processes import Command, display_less_environment
from sondrix_e2e import ini_section

BUILD_DIR = os.environ.get("SONDRIX_BUILD_DIR", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._dir = tempfile.TemporaryDirectory(prefix="sondrix-install-")
        cls.addClassCleanup(cls._dir.cleanup)
        cls.prefix = os.path.join(cls._dir.name, "prefix")
        completed = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.prefix],
                                   capture_output=True, text=True, timeout=60)
        if completed.returncode != 0:
            raise AssertionError("cmake --install failed:\n%s%s"
                                 % (completed.stdout, completed.stderr))

    def installed(self, name):
        return os.path.join(self.prefix, name)

    def test_files_land_where_a_desktop_looks_for_them(self):
        for name, executable in [
            ("bin/sondrix", True),
            ("bin/sondrix-host", True),
            ("libexec/sondrix/sondrix", True),
            ("libexec/sondrix/start.sh", True),
            ("share/applications/sondrix.desktop", False),
            ("share/icons/hicolor/scalable/apps/sondrix.svg", False),
            ("share/doc/sondrix/README.md", False),
        ]:
            with self.subTest(name):
                path = self.installed(name)
                self.assertTrue(os.path.isfile(path))
                self.assertEqual(os.access(path, os.X_OK), executable)
        self.assertFalse(os.path.exists(self.installed("bin/Sondrix.ini")))

    def test_desktop_entry(self):
        path = self.installed("share/applications/sondrix.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path, encoding="utf-8")
        keys = entry["Desktop Entry"]
        self.assertEqual((keys["Type"], keys["Name"], keys["Exec"], keys["Icon"]),
                         ("Application", "Sondrix", "sondrix", "sondrix"))
        # The launcher and the icon that the entry names.
        self.assertTrue(os.access(self.installed("bin/" + keys["Exec"]), os.X_OK))
        self.assertTrue(os.path.isfile(
            self.installed("share/icons/hicolor/scalable/apps/%s.svg" % keys["Icon"])))
        validate = shutil.which("desktop-file-validate")
        self.assertIsNotNone(validate, "desktop-file-utils is missing: run scripts/deps.sh")
        completed = subprocess.run([validate, path], capture_output=True, text=True, timeout=30)
        self.assertEqual((completed.returncode, completed.stdout + completed.stderr), (0, ""))

    def test_icon_is_an_svg_image(self):
        root = ElementTree.parse(self.installed("share/icons/hicolor/scalable/apps/sondrix.svg"))
        self.assertEqual(root.getroot().tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.getroot().get("viewBox"), "0 0 64 64")

    def test_the_launcher_runs_a_copy_of_its_own_for_each_user(self):
        home = os.path.join(self._dir.name, "home")
        folder = os.path.join(home, ".local/share/sondrix")
        # An older program left in the user's folder is renewed.
        os.makedirs(folder)
        with open(os.path.join(folder, "sondrix"), "w") as f:
            f.write("#!/bin/sh\nexit 3\n")
        env = display_less_environment(HOME=home, PATH=self.installed("bin") + ":"
                                       + os.environ.get("PATH", "/usr/bin:/bin"))
        env.pop("XDG_DATA_HOME", None)
        launcher = Command([self.installed("bin/sondrix"), "--null-modem"], home, env)
        self.addCleanup(launcher.close)

        host = launcher.wait_line(r"the host's end is (\S+)$").group(1)
        self.assertEqual(host, os.path.join(folder, "ports/host1"))
        self.assertEqual(launcher.wait_line(r"^Try:  (.+)$").group(1),
                         "sondrix-host %s status 0" % host)
        launcher.wait_line(r"^No display: Sondrix runs headless; its status lines follow\.$")
        launcher.wait_line(r"^\S+ started %s$" % re.escape(folder))
        tool = self.installed("bin/sondrix-host")
        tool_wait_idle(host, tool=tool)
        self.assertEqual(host_tool(host, "write", 0, "0x90", 2468, tool=tool).status, 0)
        self.assertTrue(filecmp.cmp(os.path.join(folder, "sondrix"),
                                    self.installed("libexec/sondrix/sondrix"), shallow=False))

        os.killpg(launcher.process.pid, signal.SIGINT)
        self.assertEqual(launcher.ended(), (0, []), launcher.text())
        with open(os.path.join(folder, "Sondrix.ini")) as f:
            self.assertEqual(ini_section(f.read(), "TANK1").get("Hadd"), "2468")
        # The ports folder that the pair needed went with it.
        self.assertFalse(os.path.exists(os.path.join(folder, "ports")))

    def test_launcher_help_and_a_wrong_option(self):
        launcher = self.installed("bin/sondrix")
        completed = subprocess.run([launcher, "--help"], capture_output=True, text=True,
                                   timeout=10)
        self.assertEqual(completed.returncode, 0)
        self.assertIn("usage: sondrix [--null-modem | --device PATH]", completed.stdout)
        completed = subprocess.run([launcher, "--bogus"], capture_output=True, text=True,
                                   timeout=10)
        self.assertEqual(completed.returncode, 64)
        self.assertIn("unknown option --bogus", completed.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
