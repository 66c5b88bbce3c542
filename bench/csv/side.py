# Python's side of the CSV benchmark, run as a fresh process per measurement:
#   side.py read FILE ENCODING        csv.reader over the file into lists of rows
#   side.py digest FILE ENCODING      the same, then the row count and a digest of the rows read
#   side.py write FILE ENCODING OUT   reads the file (not timed), writes its rows with csv.writer, flushes and syncs
# read and write print the wall and CPU (user + system) seconds of the timed part and the peak memory in KiB.
import csv
import hashlib
import os
import resource
import sys
import time


def read(path, encoding):
    with open(path, newline='', encoding=encoding) as f:
        return list(csv.reader(f))


def report(wall, cpu):
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f'{time.perf_counter() - wall:.3f} {time.process_time() - cpu:.3f} {peak}')


def main():
    mode, path, encoding = sys.argv[1:4]
    if mode == 'digest':
        h = hashlib.sha1()
        rows = read(path, encoding)
        for row in rows:
            for field in row:
                h.update(field.encode('utf-8'))
                h.update(b'\x1f')
            h.update(b'\x1e')
        print(f'{len(rows)} {h.hexdigest()}')
        return
    if mode == 'read':
        wall, cpu = time.perf_counter(), time.process_time()
        read(path, encoding)
        report(wall, cpu)
        return
    rows = read(path, encoding)
    wall, cpu = time.perf_counter(), time.process_time()
    with open(sys.argv[4], 'w', newline='', encoding=encoding) as f:
        csv.writer(f).writerows(rows)
        f.flush()
        os.fsync(f.fileno())
    report(wall, cpu)


main()
