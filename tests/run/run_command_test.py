#!/usr/bin/env python3
"""Runs the README's run command (scripts/run.sh) with a fresh HOME on the current X display,
waits until the standalone program's window is shown, stops the program with Ctrl+C (SIGINT)
and checks that the plug-ins were installed where Linux hosts look for them: the VST3 bundle in
~/.vst3 and the VST2 library in ~/.vst, each as the build made it but with its libraries
stripped, exporting only their entry points; the host tests then run on the installed copies.
Standard library only; needs xwininfo and xprop (x11-utils) and binutils."""

import argparse
import filecmp
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ARGS = None
WINDOW_WAIT_SECONDS = 300   # the script's set-up and build checks come first
QUIT_WAIT_SECONDS = 30
HOST_TEST_FILTER = ("*IdentityTest.*:*ParameterTest.*:*StateTest.*:*EffectOutputTest.*:Vst2EntryTest.*:"
                    "Vst3FactoryTest.*:ExportedSymbols.*")


def top_level_windows():
    """Ids of the root window's children (top-level and frame windows)."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                             check=True).stdout
    return re.findall(r"^\s+(0x[0-9a-f]+)", listing, re.MULTILINE)


def window_pid(window):
    result = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True, text=True)
    match = re.search(r"=\s*(\d+)", result.stdout)
    return int(match.group(1)) if match else None


def is_viewable(window):
    result = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True)
    return "Map State: IsViewable" in result.stdout


def find_shown_window(pid):
    for window in top_level_windows():
        if window_pid(window) == pid and is_viewable(window):
            return window
    return None


def exported_symbols(library):
    listing = subprocess.run(["nm", "-D", "--defined-only", str(library)], capture_output=True, text=True,
                             check=True).stdout
    return sorted(line.split()[-1] for line in listing.splitlines() if len(line.split()) >= 3)


def has_symbol_table(library):
    sections = subprocess.run(["readelf", "-S", "-W", str(library)], capture_output=True, text=True,
                              check=True).stdout
    return re.search(r"\]\s+\.symtab\s", sections) is not None


def directory_differences(left, right):
    """Files that differ between two folder trees, missing ones included (empty: the same)."""
    comparison = filecmp.dircmp(left, right)
    differences = [os.path.join(left, name) for name in comparison.left_only + comparison.right_only
                   + comparison.funny_files]
    _, mismatch, errors = filecmp.cmpfiles(left, right, comparison.common_files, shallow=False)
    differences += [os.path.join(left, name) for name in mismatch + errors]
    for name in comparison.common_dirs:
        differences += directory_differences(os.path.join(left, name), os.path.join(right, name))
    return differences


class RunCommandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Path(tempfile.mkdtemp(prefix="copperhaze-run-home-"))
        # A stale install from an earlier version: the command must replace it, not merge into it.
        stale = cls.home / ".vst3" / "Verkano-Copperhaze.vst3" / "Contents" / "x86_64-linux"
        stale.mkdir(parents=True)
        (stale / "stale-file.so").write_bytes(b"left over")

        environment = dict(os.environ)
        environment["HOME"] = str(cls.home)
        environment["COPPERHAZE_BUILD_DIR"] = ARGS.build_dir
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"):
            environment.pop(name, None)

        cls.output = tempfile.TemporaryFile()
        started = time.monotonic()
        # exec at the script's end: the script's process becomes the standalone program.
        cls.process = subprocess.Popen(["bash", ARGS.script], env=environment, stdin=subprocess.DEVNULL,
                                       stdout=cls.output, stderr=subprocess.STDOUT)
        cls.window = None
        while time.monotonic() - started < WINDOW_WAIT_SECONDS and cls.process.poll() is None:
            cls.window = find_shown_window(cls.process.pid)
            if cls.window:
                break
            time.sleep(0.2)

        cls.exit_status = cls.process.poll()
        cls.quit_cleanly = False
        if cls.exit_status is None:
            cls.process.send_signal(signal.SIGINT)
            try:
                cls.exit_status = cls.process.wait(QUIT_WAIT_SECONDS)
                cls.quit_cleanly = True
            except subprocess.TimeoutExpired:
                cls.process.kill()
                cls.exit_status = cls.process.wait()

        cls.output.seek(0)
        cls.log = cls.output.read().decode(errors="replace")
        cls.output.close()
        print(cls.log)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.home, ignore_errors=True)

    def test_the_standalone_window_is_shown_and_the_program_quits_on_ctrl_c(self):
        self.assertIsNotNone(self.window, "no window of the started program was shown (it ended with "
                             f"status {self.exit_status})")
        self.assertTrue(self.quit_cleanly, "the program did not quit after SIGINT")
        self.assertEqual(self.exit_status, 0)

    def assert_stripped_library_of(self, built, installed):
        self.assertTrue(installed.is_file(), f"{installed} is missing")
        self.assertTrue(has_symbol_table(built), f"{built}: the build tree keeps the symbol table")
        self.assertFalse(has_symbol_table(installed), f"{installed} is not stripped")
        self.assertLess(installed.stat().st_size, built.stat().st_size)
        self.assertEqual(exported_symbols(installed), exported_symbols(built))

    def test_the_vst3_bundle_is_installed_where_hosts_look(self):
        built = Path(ARGS.vst3)
        installed = self.home / ".vst3" / built.name
        library = Path("Contents") / "x86_64-linux" / (built.stem + ".so")
        self.assert_stripped_library_of(built / library, installed / library)
        self.assertEqual(exported_symbols(installed / library), ["GetPluginFactory", "ModuleEntry", "ModuleExit"])
        # Everything else in the bundle is as the build made it.
        self.assertEqual([path for path in directory_differences(str(built), str(installed))
                          if not path.endswith(str(library))], [])

    def test_the_vst2_library_is_installed_where_hosts_look(self):
        built = Path(ARGS.vst2)
        installed = self.home / ".vst" / built.name
        self.assert_stripped_library_of(built, installed)
        self.assertEqual(sorted(path.name for path in (self.home / ".vst").iterdir()), [built.name])
        self.assertEqual(exported_symbols(installed), ["VSTPluginMain", "main"])

    def test_the_host_tests_pass_on_the_installed_copies(self):
        if not ARGS.host_tests:
            self.skipTest("no host test program given")
        environment = dict(os.environ)
        environment["HOME"] = tempfile.mkdtemp(prefix="copperhaze-run-host-")
        environment["COPPERHAZE_VST3"] = str(self.home / ".vst3" / Path(ARGS.vst3).name)
        environment["COPPERHAZE_VST2"] = str(self.home / ".vst" / Path(ARGS.vst2).name)
        # Loading, identity, parameters, state, output and the exports: what a host relies on
        # (the editor cases run on the build's copies).
        result = subprocess.run([ARGS.host_tests, "--gtest_filter=" + HOST_TEST_FILTER], env=environment,
                                capture_output=True, text=True)
        shutil.rmtree(environment["HOME"], ignore_errors=True)
        self.assertEqual(result.returncode, 0, result.stdout[-20000:] + result.stderr[-5000:])
        self.assertNotIn("0 tests", result.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--vst3", required=True, help="the built VST3 bundle")
    parser.add_argument("--vst2", required=True, help="the built VST2 library")
    parser.add_argument("--host-tests", help="the host test program, run on the installed copies")
    ARGS, rest = parser.parse_known_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no X display: run under xvfb-run")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
