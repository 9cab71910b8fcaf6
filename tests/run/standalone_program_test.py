#!/usr/bin/env python3
"""The built standalone program as a user runs it: each case on a private X server without a
window manager and with a fresh HOME. It finds the program's window, checks its title, size and
position, quits it through each path (SIGINT, SIGTERM, the window's close message, the editor's
Quit), reads the settings file it leaves, starts it again where the edited file says, starts a
second instance beside the first, and quits with the audio settings open; without a display it
says so and ends with 1. Screenshots of the window and of the audio settings land in the output folder. Needs Xvfb
and python3-xlib."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x_display import PrivateXServer  # noqa: E402

ARGS = None
QUIT_SECONDS = 30
SCREEN = (1280, 1024)
EDITOR_SIZE = (1024, 800)  # the effect editor's default size
SETTINGS = Path(".config") / "Verkano" / "Verkano-CopperhazeEx.cfg"


class StandaloneProgram:
    """The program started on a private display with its own HOME."""

    def __init__(self, x_server, home):
        self.x = x_server
        self.home = home
        environment = dict(os.environ, DISPLAY=x_server.name, HOME=str(home))
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            environment.pop(name, None)
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([ARGS.program], env=environment, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.window = x_server.wait_for_window(self.process.pid, process=self.process)

    def wait(self, seconds=QUIT_SECONDS):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None

    def log(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def settings(self):
        path = self.home / SETTINGS
        if not path.is_file():
            return {}
        root = ElementTree.parse(path).getroot()
        return {value.get("name"): value.get("val") for value in root.iter("VALUE")}

    def muted_button_centre(self):
        """The toolbar's red input-muted button, found by its colour along the toolbar."""
        x, y, width, _ = self.x.geometry(self.window)
        row = self.x.root.get_image(x, y + 15, width, 1, 2, 0xFFFFFFFF).data
        reds = [i for i in range(width) if row[i * 4 + 2] > 200 and row[i * 4 + 1] < 80 and row[i * 4] < 80]
        return (x + (reds[0] + reds[-1]) // 2, y + 15) if reds else None


class StandaloneProgramTest(unittest.TestCase):
    def setUp(self):
        self.x = PrivateXServer(*SCREEN)
        self.home = Path(tempfile.mkdtemp(prefix="copperhaze-standalone-home-"))
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            if program.process.poll() is None:
                program.process.kill()
                program.process.wait()
        self.x.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def start(self):
        program = StandaloneProgram(self.x, self.home)
        self.programs.append(program)
        self.assertIsNotNone(program.window, "no window was shown:\n" + program.log())
        return program

    def wait_for_the_editor(self, program):
        """The centre of the input-muted button once the editor's first frame is up."""
        button = None
        deadline = time.monotonic() + 60  # the editor's first frame, however loaded the machine
        while button is None and time.monotonic() < deadline:
            time.sleep(0.2)
            button = program.muted_button_centre()
        self.assertIsNotNone(button, "the input-muted button is not shown")
        return button

    def quit_through_the_menu(self, program):
        """The editor's main menu, opened by the button at the toolbar's left end, and its last
        row, Quit: the menu's header is 60 pixels high and each of its six rows 44."""
        self.wait_for_the_editor(program)
        x, y, _, _ = self.x.geometry(program.window)
        quit_row = (x + 40, y + 60 + 5 * 44 + 22)
        before = self.x.pixel(*quit_row)
        self.x.click(x + 21, y + 15)
        deadline = time.monotonic() + 10
        while self.x.pixel(*quit_row) == before and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertNotEqual(self.x.pixel(*quit_row), before, "the main menu did not open")
        time.sleep(0.5)  # it slides in
        self.x.click(*quit_row)

    def assert_quits_cleanly(self, program):
        status = program.wait()
        self.assertEqual(status, 0, "the program did not end cleanly:\n" + program.log())

    def assert_everything_stored(self, program):
        stored = program.settings()
        for key in ("filterState", "posX", "posY", "audioSetup", "shouldMuteInput"):
            self.assertIn(key, stored, f"{key} missing from {sorted(stored)}")
        self.assertRegex(stored["filterState"], r"^\d+\.[.A-Za-z0-9+]+$")
        self.assertEqual(stored["shouldMuteInput"], "1")
        return stored

    def test_the_first_start_shows_the_titled_window_centred_and_a_quit_stores_its_place(self):
        program = self.start()
        self.assertEqual(self.x.title(program.window), "Verkano-CopperhazeEx")
        x, y, width, height = self.x.geometry(program.window)
        self.assertEqual((width, height), EDITOR_SIZE)
        self.assertEqual((x, y), ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2))

        deadline = time.monotonic() + 60  # the editor's first frame, however loaded the machine
        while program.muted_button_centre() is None and time.monotonic() < deadline:
            time.sleep(0.2)
        self.x.save_screen_png(os.path.join(ARGS.output_dir, "standalone-window.png"))
        self.assertIsNotNone(program.muted_button_centre(), "the input-muted button is not shown")

        program.process.send_signal(signal.SIGTERM)
        self.assert_quits_cleanly(program)
        stored = self.assert_everything_stored(program)
        self.assertEqual((int(stored["posX"]), int(stored["posY"])), (x, y))
        self.assertNotIn("_plugin", " ".join(p.name for p in (self.home / SETTINGS).parent.iterdir()),
                         "the plug-in's own settings file was written")

    def test_every_quit_path_saves_the_state_and_the_window_position(self):
        paths = {
            "Ctrl+C": lambda program: program.process.send_signal(signal.SIGINT),
            "SIGTERM": lambda program: program.process.send_signal(signal.SIGTERM),
            "the window's close message": lambda program: self.x.send_close_message(program.window),
            "the editor's Quit": self.quit_through_the_menu,
        }
        for name, quit_program in paths.items():
            with self.subTest(name):
                shutil.rmtree(self.home / ".config", ignore_errors=True)
                program = self.start()
                # The close message goes at once, as to a user who closes the window as soon as it
                # shows: it must not wait in the program's queue while nothing else happens.
                if name != "the window's close message":
                    time.sleep(0.5)
                quit_program(program)
                self.assert_quits_cleanly(program)
                self.assert_everything_stored(program)

    def test_a_restart_opens_where_the_settings_file_says(self):
        program = self.start()
        program.process.send_signal(signal.SIGTERM)
        self.assert_quits_cleanly(program)

        path = self.home / SETTINGS
        text = path.read_text()
        text = re.sub(r'name="posX" val="-?\d+"', 'name="posX" val="200"', text)
        text = re.sub(r'name="posY" val="-?\d+"', 'name="posY" val="150"', text)
        path.write_text(text)
        program = self.start()
        self.assertEqual(self.x.geometry(program.window)[:2], (200, 150))
        program.process.send_signal(signal.SIGINT)
        self.assert_quits_cleanly(program)

        # Far off the right edge: moved back onto the display.
        path.write_text(re.sub(r'name="posX" val="-?\d+"', 'name="posX" val="3000"', path.read_text()))
        program = self.start()
        self.assertEqual(self.x.geometry(program.window)[:2], (SCREEN[0] - EDITOR_SIZE[0], 150))
        program.process.send_signal(signal.SIGINT)
        self.assert_quits_cleanly(program)

    def test_a_second_start_ends_and_leaves_the_first_window_alone(self):
        first = self.start()
        environment = dict(os.environ, DISPLAY=self.x.name, HOME=str(self.home))
        second = subprocess.Popen([ARGS.program], env=environment, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertEqual(second.wait(QUIT_SECONDS), 0)
        finally:
            if second.poll() is None:
                second.kill()
                second.wait()
        self.assertEqual(self.x.shown_windows(second.pid), [])
        self.assertEqual(len(self.x.shown_windows(first.process.pid)), 1)
        self.assertIsNone(first.process.poll(), "the first instance ended")
        first.process.send_signal(signal.SIGTERM)
        self.assert_quits_cleanly(first)

    def test_quitting_with_the_audio_settings_open_closes_them_and_quits(self):
        program = self.start()
        button = self.wait_for_the_editor(program)
        x, y, width, height = self.x.geometry(program.window)
        centre = (x + width // 2, y + height // 2 + 100)
        before = self.x.pixel(*centre)
        self.x.click(*button)

        deadline = time.monotonic() + 10
        while self.x.pixel(*centre) == before and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertNotEqual(self.x.pixel(*centre), before, "the audio settings did not open")
        time.sleep(0.5)
        self.x.save_screen_png(os.path.join(ARGS.output_dir, "standalone-audio-settings.png"))

        program.process.send_signal(signal.SIGTERM)
        self.assert_quits_cleanly(program)
        self.assert_everything_stored(program)

    def test_without_a_display_it_says_so_and_ends_with_1(self):
        # A display number nobody serves: with DISPLAY unset JUCE tries ":0.0", which another
        # test's X server on this machine may be serving.
        for display in (":9876", ":9876.0"):
            with self.subTest(display):
                environment = dict(os.environ, HOME=str(self.home), DISPLAY=display)
                environment.pop("WAYLAND_DISPLAY", None)
                # Its messages go to a file: a helper the desktop libraries start may outlive
                # the program and keep a pipe open.
                with tempfile.TemporaryFile() as errors:
                    process = subprocess.Popen([ARGS.program], env=environment, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=errors)
                    try:
                        status = process.wait(QUIT_SECONDS)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
                        status = None
                    errors.seek(0)
                    text = errors.read()
                self.assertEqual(status, 1, text.decode(errors="replace"))
                self.assertIn(b"no display to show the window on (is DISPLAY set?)", text)
                self.assertFalse((self.home / SETTINGS).exists(), "settings were written without a window")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built standalone program")
    parser.add_argument("--output-dir", required=True, help="where the screenshots go")
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.output_dir, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
