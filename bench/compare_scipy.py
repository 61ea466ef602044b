#!/usr/bin/python3
"""Times scipy's responses for the work of bench_native's graph benchmarks and
prints bench_native's time as a fraction of scipy's, measured in one run.

    /usr/bin/python3 bench/compare_scipy.py build/bin/bench_native

Needs Debian's python3-scipy (scripts/deps.sh installs it)."""
import json
import subprocess
import sys
import time

import numpy as np
from scipy import signal

POINTS = 10001
FS = 96000.0


def graph_grid():
    # The graph's grid: 10 Hz to 40 kHz, logarithmic (as bench_native).
    return 10.0 * 10.0 ** (np.log10(4000.0) * np.arange(POINTS) / (POINTS - 1))


def best_time(fn, repeat=7, number=20):
    fn()
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        for _ in range(number):
            fn()
        best = min(best, (time.perf_counter() - t0) / number)
    return best


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/bin/bench_native"
    freqs = graph_grid()
    # Timing does not depend on the values: 18 stable peaking-like sections and 256 taps.
    sos = np.tile([1.02, -1.9, 0.93, 1.0, -1.9, 0.95], (18, 1))
    taps = np.hanning(256) / 128.0
    scipy_sos = best_time(lambda: signal.sosfreqz(sos, worN=freqs, fs=FS))
    scipy_fir = best_time(lambda: signal.freqz(taps, worN=freqs, fs=FS))

    out = subprocess.run(
        [bench, "--benchmark_filter=(EqResponse18Sections|FirCrossoverResponse)/stride:1/",
         "--benchmark_format=json", "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            ours[b["run_name"]] = b["cpu_time"] * unit

    print(f"scipy sosfreqz, 18 sections: {scipy_sos * 1e3:7.3f} ms")
    print(f"scipy freqz, 256 taps:       {scipy_fir * 1e3:7.3f} ms")
    for name, seconds in sorted(ours.items()):
        ref = scipy_sos if "EqResponse" in name else scipy_fir
        print(f"{name:48s} {seconds * 1e3:7.3f} ms  {seconds / ref:5.2f}x scipy")


if __name__ == "__main__":
    main()
