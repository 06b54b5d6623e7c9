#!/usr/bin/env python3
"""Writes CLIP.BIK, the video players' fixture: 100 frames of a 64 x 48 test pattern at 25
frames a second, VP8 in WebM, no sound. Uses the ffmpeg command, needed only to remake it."""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=4",
                "-c:v", "libvpx", "-b:v", "50k", "-g", "25", "-an", "-fflags", "+bitexact", "-map_metadata", "-1",
                "-f", "webm", os.path.join(HERE, "CLIP.BIK")], check=True)
