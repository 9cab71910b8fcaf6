#!/usr/bin/env python3
"""The built standalone program on a real device path: a JACK server of its own with the dummy
backend (no sound card), which the program opens by itself from its settings file. JACK's
example client feeds the program's inputs and jack_rec records its outputs: silence while the
input is muted, sound once the settings file unmutes it. Ends with the skip code 77 when jackd
cannot run on the machine. Needs jackd2 and python3-xlib."""

import argparse
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x_display import PrivateXServer  # noqa: E402

ARGS = None
SKIP = 77
CLIENT = "Verkano-CopperhazeEx"
SETTINGS_TEMPLATE = """<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="{muted}"/>
</PROPERTIES>
"""


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


class JackServer:
    """jackd with the dummy backend under a name of its own, so that nothing else meets it."""

    def __init__(self):
        self.name = f"copperhaze-test-{os.getpid()}"
        self.environment = dict(os.environ, JACK_DEFAULT_SERVER=self.name, JACK_NO_AUDIO_RESERVATION="1")
        self.process = subprocess.Popen(["jackd", "-n", self.name, "--no-realtime", "-d", "dummy", "-r", "44100",
                                         "-p", "256"], env=self.environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.running = wait_until(lambda: "system:capture_1" in self.ports(), 15)

    def ports(self):
        if self.process.poll() is not None:
            return []
        result = subprocess.run(["jack_lsp"], env=self.environment, capture_output=True, text=True, timeout=10)
        return result.stdout.split()

    def run(self, *command):
        return subprocess.run(list(command), env=self.environment, capture_output=True, text=True, timeout=30)

    def start(self, *command, extra_environment=None):
        environment = dict(self.environment, **(extra_environment or {}))
        return subprocess.Popen(list(command), env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def rms_of_wav(path):
    with wave.open(str(path)) as recording:
        frames = recording.readframes(recording.getnframes())
    samples = struct.unpack(f"<{len(frames) // 2}h", frames)
    return math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) / 32768.0


class StandaloneJackTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.jack = JackServer()
        if not cls.jack.running:
            cls.jack.close()
            print("jackd could not run here: the JACK test is skipped (the fake-device tests stay)")
            sys.exit(SKIP)
        cls.x = PrivateXServer()
        cls.home = Path(tempfile.mkdtemp(prefix="copperhaze-jack-home-"))
        cls.feeder = cls.jack.start("jack_simple_client")

    @classmethod
    def tearDownClass(cls):
        cls.feeder.terminate()
        cls.feeder.wait()
        cls.x.close()
        cls.jack.close()
        shutil.rmtree(cls.home, ignore_errors=True)

    def record_program_output(self, muted):
        settings = self.home / ".config" / "Verkano" / "Verkano-CopperhazeEx.cfg"
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text(SETTINGS_TEMPLATE.format(muted="1" if muted else "0"))

        program = self.jack.start(ARGS.program, extra_environment={"DISPLAY": self.x.name, "HOME": str(self.home)})
        try:
            self.assertIsNotNone(self.x.wait_for_window(program.pid, process=program), "no window")
            self.assertTrue(wait_until(lambda: f"{CLIENT}:in_2" in self.jack.ports(), 20),
                            f"the program did not open JACK: {self.jack.ports()}")
            for channel in (1, 2):
                self.jack.run("jack_connect", f"jack_simple_client:output{channel}", f"{CLIENT}:in_{channel}")

            recording = self.home / f"recording-{'muted' if muted else 'unmuted'}.wav"
            result = self.jack.run("jack_rec", "-f", str(recording), "-d", "1", "-b", "16", f"{CLIENT}:out_1",
                                   f"{CLIENT}:out_2")
            self.assertTrue(recording.is_file(), result.stdout + result.stderr)

            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(30), 0)
            return rms_of_wav(recording)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()

    def test_the_output_is_silent_while_the_input_is_muted_and_sounds_once_unmuted(self):
        self.assertIn("jack_simple_client:output1", self.jack.ports())
        muted = self.record_program_output(muted=True)
        unmuted = self.record_program_output(muted=False)
        self.assertLess(muted, 1.0e-3)
        self.assertGreater(unmuted, 0.02)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built standalone program")
    ARGS, rest = parser.parse_known_args()
    if not shutil.which("jackd"):
        print("jackd is not installed: the JACK test is skipped")
        sys.exit(SKIP)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
