#!/usr/bin/env python3
"""Stands in for the checkpoint in a build that found no xvfb-run, so that its absence shows.

A developer's build reports the checkpoint as skipped, with the reason; where the checkpoint must
run (KORVAD_REQUIRE_CHECKPOINT set, as scripts/run-tests and CI do) it fails.

    checkpoint_unavailable.py
"""
import os
import sys

SKIPPED = 77  # the test's SKIP_RETURN_CODE

print("checkpoint not run: the configure found no xvfb-run; scripts/setup installs xvfb, then "
      "configure again")
if os.environ.get("KORVAD_REQUIRE_CHECKPOINT"):
    print("KORVAD_REQUIRE_CHECKPOINT is set: this run needs the checkpoint")
    sys.exit(1)
sys.exit(SKIPPED)
