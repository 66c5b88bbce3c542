#!/usr/bin/python3
# Phases of the driver's processes: phases.py RUNS LABEL 'COMMAND' [LABEL 'COMMAND'...] runs each command RUNS
# times, the commands taking turns, with BENCH_PHASES=1 (bench_datatools then prints the monotonic clock at main
# and after each phase); prints for each phase the median and least milliseconds since the one before (the first:
# since the launch), the time from the last phase to the process's end, and the whole process.
# Example: bench/datatools/phases.py 21 main 'build/bench/datatools/bench_datatools dates in.txt out.txt'
import os
import shlex
import statistics
import subprocess
import sys
import time

runs = int(sys.argv[1])
commands = list(zip(sys.argv[2::2], sys.argv[3::2]))
env = dict(os.environ, BENCH_PHASES="1")
times = {label: {} for label, _ in commands}
order = []
for _ in range(runs):
    for label, command in commands:
        start = time.monotonic_ns()
        run = subprocess.run(shlex.split(command), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
        end = time.monotonic_ns()
        last = start
        names = []
        for line in run.stderr.splitlines():
            if line.startswith("phase "):
                _, name, clock = line.split()
                times[label].setdefault(name, []).append((int(clock) - last) / 1e6)
                last = int(clock)
                names.append(name)
        times[label].setdefault("end", []).append((end - last) / 1e6)
        times[label].setdefault("process", []).append((end - start) / 1e6)
        for name in names + ["end", "process"]:
            if name not in order:
                order.append(name)
print("%-12s" % "phase" + "".join("%24s" % label for label, _ in commands))
for name in order:
    row = "%-12s" % name
    for label, _ in commands:
        values = times[label].get(name)
        row += "%24s" % ("%.1f (%.1f)" % (statistics.median(values), min(values)) if values else "-")
    print(row)
print("median (least) ms of %d runs each; load %s" % (runs, " ".join(open("/proc/loadavg").read().split()[:3])))
