#!/usr/bin/env python3
"""Writes the demo's video LOGO1.BIK: one second of a moving test pattern at 320 x 240 and 25
frames a second with a beeping tone, encoded as VP8 video and Vorbis sound in a WebM (Matroska)
file stored under the ".BIK" name the game asks for. Uses the ffmpeg command (Debian's ffmpeg
package), needed only to remake the file. Run from anywhere."""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    out = os.path.join(HERE, "LOGO1.BIK")
    subprocess.run([
        "ffmpeg", "-v", "error", "-y",
        "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1",
        "-f", "lavfi", "-i", "sine=frequency=330:beep_factor=2:sample_rate=22050:duration=1",
        "-c:v", "libvpx", "-b:v", "300k", "-deadline", "good", "-g", "25",
        "-c:a", "libvorbis", "-q:a", "1", "-ac", "2",
        "-fflags", "+bitexact", "-map_metadata", "-1", "-f", "webm", out], check=True)


if __name__ == "__main__":
    main()
