"""The Debian package that `cpack -G DEB` makes, checked the way Debian checks packages (lintian),
and the build options: a plain build needs neither GoogleTest nor Qt Test and leaves the
benchmarks out."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

BUILD_DIR = os.environ.get("SONDRIX_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("SONDRIX_SOURCE_DIR", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.path.join(os.path.dirname(CMAKE), "cpack")

# Lintian warnings that the package keeps on purpose, each explained in the README ("Installing").
KEPT_WARNINGS = set()


def run(args, timeout, **kwargs):
    completed = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if completed.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(args), completed.returncode,
                                                        completed.stdout, completed.stderr))
    return completed.stdout


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._dir = tempfile.TemporaryDirectory(prefix="sondrix-package-")
        cls.addClassCleanup(cls._dir.cleanup)
        # Made in a folder of its own, so that it leaves the build folder's package alone.
        run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
             "-B", cls._dir.name], timeout=540)
        debs = [name for name in os.listdir(cls._dir.name) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("cpack made %s" % debs)
        cls.deb = os.path.join(cls._dir.name, debs[0])

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name], timeout=30).strip()

    def test_control_fields(self):
        with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
            version = re.search(r"project\(Sondrix VERSION (\S+)", f.read()).group(1)
        self.assertEqual((self.field("Package"), self.field("Version")), ("sondrix", version))
        self.assertEqual(os.path.basename(self.deb), "sondrix_%s_%s.deb"
                         % (version, self.field("Architecture")))
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        self.assertIn("libqt6widgets6", depends)
        self.assertNotIn("bash", depends)  # essential: a dependency on it is an error
        description = self.field("Description").split("\n")
        self.assertTrue(all(len(line) <= 80 for line in description), description)

    def test_files(self):
        listing = run(["dpkg-deb", "--contents", self.deb], timeout=30)
        files = set(re.findall(r" \./(\S+)$", listing, re.MULTILINE))
        for name in ["usr/bin/sondrix", "usr/bin/sondrix-host", "usr/libexec/sondrix/sondrix",
                     "usr/share/man/man1/sondrix.1.gz", "usr/share/man/man1/sondrix-host.1.gz",
                     "usr/share/doc/sondrix/copyright", "usr/share/doc/sondrix/changelog.gz",
                     "usr/share/doc/sondrix/README.md",
                     "usr/share/doc/sondrix/docs/main-window.png",
                     "usr/share/doc/sondrix/docs/scenario.schema.json",
                     "usr/share/doc/sondrix/examples/scenarios/fill-tank1.json"]:
            self.assertIn(name, files)

    def test_lintian_finds_no_error(self):
        lintian = shutil.which("lintian")
        self.assertIsNotNone(lintian, "lintian is missing: run scripts/deps.sh")
        completed = subprocess.run([lintian, "--no-cfg", self.deb], capture_output=True,
                                   text=True, timeout=300)
        tags = re.findall(r"^([EW]): sondrix(?: \w+)?: (\S+)", completed.stdout, re.MULTILINE)
        errors = [tag for kind, tag in tags if kind == "E"]
        warnings = {tag for kind, tag in tags if kind == "W"}
        self.assertEqual((errors, warnings - KEPT_WARNINGS), ([], set()), completed.stdout)
        # Exit status 2: lintian itself failed, rather than reporting on the package.
        self.assertIn(completed.returncode, (0, 1), completed.stdout + completed.stderr)


class BuildOptions(unittest.TestCase):
    def configure(self, *options):
        folder = tempfile.TemporaryDirectory(prefix="sondrix-configure-")
        self.addCleanup(folder.cleanup)
        run([CMAKE, "-S", SOURCE_DIR, "-B", folder.name, *options], timeout=240)
        targets = run([CMAKE, "--build", folder.name, "--target", "help"], timeout=60)
        return set(re.findall(r"^\.\.\. (\S+)", targets, re.MULTILINE))

    def test_a_build_without_tests_needs_neither_googletest_nor_qt_test(self):
        targets = self.configure("-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                 "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON")
        self.assertLessEqual({"sondrix", "sondrix-host"}, targets)
        self.assertEqual({t for t in targets if t.endswith("_test") or t.endswith("_tests")},
                         set())
        self.assertNotIn("bench_turnaround", targets)

    def test_a_plain_build_has_the_tests_and_the_benchmarks_only_on_demand(self):
        plain = self.configure()
        self.assertLessEqual({"sondrix", "sondrix-host", "qt_timer_test"}, plain)
        self.assertNotIn("bench_turnaround", plain)
        self.assertIn("bench_turnaround", self.configure("-DSONDRIX_BENCH=ON"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
