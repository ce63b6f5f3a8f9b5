"""`cmake --install` into a temporary prefix: what lands where, the documentation a Debian user
expects (manual pages that match the commands, the licence, the changelog, the README with its
pictures), and the installed launcher running the installed program headless on a socat pair
for a user whose home is a temporary folder."""

import configparser
import filecmp
import gzip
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
SOURCE_DIR = os.environ.get("SONDRIX_SOURCE_DIR", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(Sondrix VERSION (\S+)", f.read()).group(1)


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
            ("share/doc/sondrix/copyright", False),
            ("share/doc/sondrix/changelog.gz", False),
            ("share/man/man1/sondrix.1.gz", False),
            ("share/man/man1/sondrix-host.1.gz", False),
            ("share/doc/sondrix/examples/scenarios/fill-tank1.json", False),
            ("share/doc/sondrix/docs/scenario.schema.json", False),
        ]:
            with self.subTest(name):
                path = self.installed(name)
                self.assertTrue(os.path.isfile(path))
                self.assertEqual(os.access(path, os.X_OK), executable)
        self.assertFalse(os.path.exists(self.installed("bin/Sondrix.ini")))

    def test_readme_pictures_lie_where_its_links_lead(self):
        readme = self.installed("share/doc/sondrix/README.md")
        with open(readme, encoding="utf-8") as f:
            pictures = re.findall(r"!\[[^]]*\]\(([^)]+)\)", f.read())
        self.assertGreaterEqual(len(pictures), 5)
        for picture in pictures:
            with self.subTest(picture):
                path = os.path.join(os.path.dirname(readme), picture)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_copyright_file_carries_the_licence(self):
        with open(os.path.join(SOURCE_DIR, "LICENSE")) as f:
            licence = f.read()
        self.assertIn("Copyright (c) 2026 The Sondrix developers", licence)
        with open(self.installed("share/doc/sondrix/copyright")) as f:
            copyright_file = f.read()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("Files: *\nCopyright: 2026 The Sondrix developers\nLicense: Expat\n",
                      copyright_file)
        # The licence paragraph, each line indented by one blank and " ." for an empty one.
        paragraph = copyright_file.split("\nLicense: Expat\n")[-1]
        lines = [line[1:] if line != " ." else "" for line in paragraph.rstrip("\n").split("\n")]
        self.assertTrue(all(line.startswith(" ") for line in paragraph.rstrip("\n").split("\n")))
        self.assertEqual("\n".join(lines), licence[licence.index("Permission"):].rstrip("\n"))

    def test_changelog_names_this_version(self):
        path = self.installed("share/doc/sondrix/changelog.gz")
        self.assert_gzip_without_name_or_time(path)
        with gzip.open(path, "rt", encoding="utf-8") as f:
            changelog = f.read()
        self.assertTrue(changelog.startswith(
            "sondrix (%s) unstable; urgency=medium\n" % project_version()), changelog)
        self.assertRegex(changelog, r"\n -- .+ <.+@.+>  \w{3}, \d+ \w{3} \d{4} [\d:]{8} [+-]\d{4}\n")

    def assert_gzip_without_name_or_time(self, path):
        """gzip -9n, as Debian wants: no file name, no time stamp, best compression."""
        with open(path, "rb") as f:
            header = f.read(10)
        self.assertEqual(header[:3], b"\x1f\x8b\x08")
        self.assertEqual(header[3] & 0x08, 0, "a file name is stored")
        self.assertEqual(header[4:8], b"\0\0\0\0", "a time stamp is stored")
        self.assertEqual(header[8], 2, "not compressed with -9")

    def manual(self, page):
        """The page as man(1) shows it; groff's warnings fail the test."""
        path = self.installed("share/man/man1/%s.1.gz" % page)
        self.assert_gzip_without_name_or_time(path)
        env = dict(os.environ, MANWIDTH="200", MAN_KEEP_FORMATTING="0", LC_ALL="C.UTF-8")
        completed = subprocess.run(["man", "--warnings", "-l", path], capture_output=True,
                                   text=True, timeout=30, env=env)
        self.assertEqual((completed.returncode, completed.stderr), (0, ""))
        # Plain text: no overstrike for bold and underline.
        return re.sub(r".\x08", "", completed.stdout)

    def usage(self, program):
        completed = subprocess.run([self.installed("bin/" + program), "--help"],
                                   capture_output=True, text=True, timeout=10)
        self.assertEqual(completed.returncode, 0)
        return completed.stdout

    def test_manual_pages_document_every_option_of_the_commands(self):
        for program in ["sondrix", "sondrix-host"]:
            with self.subTest(program):
                page = self.manual(program)
                self.assertIn("Sondrix %s" % project_version(), page)
                for section in ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                "SEE ALSO"]:
                    self.assertRegex(page, r"(?m)^%s$" % section)
                for option in set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", self.usage(program))):
                    self.assertIn(option, page)

    def test_host_tool_page_lists_its_exit_statuses_and_commands(self):
        page = self.manual("sondrix-host")
        statuses = page.split("\nEXIT STATUS\n")[1].split("\nEXAMPLES\n")[0]
        self.assertEqual(re.findall(r"(?m)^ +(\d+)\b", statuses),
                         ["0", "1", "2", "3", "4", "64", "69"])
        for command in ["version", "copyright", "param", "level", "water", "temperature",
                        "thermometer", "density", "reduced-density", "densitometer", "status",
                        "sensors", "layer", "densitometer-temperature", "volume", "mass", "write",
                        "start", "raw", "frame", "poll", "--every", "--count", "--timeout"]:
            self.assertRegex(page, r"(?<![\w-])%s(?![\w-])" % re.escape(command))

    def test_launcher_page_names_the_folders_of_this_installation(self):
        page = self.manual("sondrix")
        for folder in ["libexec/sondrix/", "share/doc/sondrix/README.md"]:
            path = self.installed(folder)
            self.assertIn(path, page)
            self.assertTrue(os.path.exists(path))
        for code in ["0", "1", "64", "69"]:
            self.assertRegex(page.split("\nEXIT STATUS\n")[1], r"(?m)^ +%s\b" % code)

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
        self.assertIn("[--scenario FILE]", completed.stdout)
        completed = subprocess.run([launcher, "--bogus"], capture_output=True, text=True,
                                   timeout=10)
        self.assertEqual(completed.returncode, 64)
        self.assertIn("unknown option --bogus", completed.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
