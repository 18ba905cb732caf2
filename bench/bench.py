#!/usr/bin/env python3
"""Generates large sources and reports vorel's speed and peak memory.

A benchmark run by hand, not a test. The generated program has:
  - banks of labelled code with forward references, branches and data,
    each bank an included file assembled at the same address, saved, and
    cleared again by the main file;
  - many macro calls;
  - a long for loop of computed data.

With --reports it measures the listing and sourcemap writers instead: a
program that fills all 64 KB and defines 20,000 labels, assembled with and
without -l and -s.

usage: bench/bench.py [--vorel build/vorel] [--scale N] [--keep DIR] [--runs N] [--reports]
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def bank_source(k, blocks):
    lines = [f"; bank {k}", "        org &1000"]
    for b in range(blocks):
        lines += [
            f".b{k}_{b}",
            f"        ldx #{b % 200}",
            f".b{k}_{b}_loop",
            f"        lda table{k},x      ; forward reference",
            f"        sta &2000 + {b % 64},x",
            f"        addw &70, {b}",
            "        dex",
            f"        bne b{k}_{b}_loop",
            f"        jsr b{k}_{b + 1}         ; forward reference" if b + 1 < blocks else "        rts",
            f"        equb {b % 256}, \"ab\", {k}",
        ]
    lines += [f".b{k}_{blocks}", "        rts", f".table{k}"]
    lines += [f"        equw {i * 3}, {i * 5}" for i in range(32)]
    lines += [f"        save \"bank{k}.bin\", &1000, *"]
    return "\n".join(lines) + "\n"


def main_source(banks, loop):
    lines = [
        "; generated benchmark",
        "macro addw addr, n",
        "        clc",
        "        lda addr",
        "        adc #lo(n)",
        "        sta addr",
        "endmacro",
    ]
    for k in range(banks):
        lines += [f"        include \"bank{k}.asm\"", "        clear &1000, &c000"]
    lines += [
        "        org &1000",
        ".data",
        f"        for i, 0, {loop - 1}",
        "          equb (i * 7 + i DIV 3) & 255",
        "        next",
        "        save \"data.bin\", data, *",
    ]
    return "\n".join(lines) + "\n"


def reports_source(labels):
    """64 KB from address 0: `labels` labelled 3-byte instructions whose
    operands name labels, then labelled data lines up to &ffff."""
    lines = ["; generated report benchmark", "        org 0"]
    for n in range(labels):
        target = f"l{(n * 7919) % labels}"
        kind = n % 4
        if kind == 0:
            lines += [f".l{n}", f"        lda! {target},x"]
        elif kind == 1:
            lines += [f".l{n}", f"        jsr {target}"]
        elif kind == 2:
            lines += [f".l{n}", f"        bne l{n}", "        nop"]
        else:
            lines += [f".l{n}", f"        sta! {n % 256}"]
    data_start = 3 * labels
    lines += [".data"]
    for address in range(data_start, 65535, 8):
        row = ", ".join(str((address + k) * 13 % 256) for k in range(min(8, 65535 - address)))
        lines += [f"        equb {row}"]
    # The last cell with the logical counter kept in range.
    lines += ["        org &ffff, 0", "        equb &ff", "        save \"reports.bin\", 0, &10000"]
    return "\n".join(lines) + "\n"


def run(vorel, workdir, source="main.asm", options=()):
    start = time.perf_counter()
    result = subprocess.run([vorel, *options, source], cwd=workdir, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"vorel failed ({result.returncode}):\n{result.stderr}")
    return elapsed


def bench_reports(vorel, workdir, runs):
    labels = 20000
    with open(os.path.join(workdir, "reports.asm"), "w") as f:
        f.write(reports_source(labels))
    plain = min(run(vorel, workdir, "reports.asm") for _ in range(runs))
    options = ("-l", "reports.lst", "-s", "reports.map")
    both = min(run(vorel, workdir, "reports.asm", options) for _ in range(runs))
    print(f"64 KB with {labels} labels, best of {runs} runs")
    print(f"without -l -s:     {plain:.3f} s")
    print(f"with -l and -s:    {both:.3f} s  (the two files: {both - plain:.3f} s)")
    for name in ("reports.lst", "reports.map"):
        print(f"{name}:       {os.path.getsize(os.path.join(workdir, name)):,} bytes")


def bench_assembly(vorel, workdir, scale, runs):
    banks, blocks, loop = 20 * scale, 200, 20000 * scale
    total_lines = 0
    for k in range(banks):
        text = bank_source(k, blocks)
        total_lines += text.count("\n")
        with open(os.path.join(workdir, f"bank{k}.asm"), "w") as f:
            f.write(text)
    text = main_source(banks, loop)
    total_lines += text.count("\n")
    with open(os.path.join(workdir, "main.asm"), "w") as f:
        f.write(text)

    times = [run(vorel, workdir) for _ in range(runs)]
    best = min(times)
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f"source lines:      {total_lines} in {banks + 1} files, "
          f"plus {loop} loop iterations")
    print(f"best of {runs} runs:   {best:.3f} s")
    print(f"lines per second:  {total_lines / best:,.0f} "
          f"({(total_lines + loop) / best:,.0f} counting loop iterations)")
    print(f"peak memory:       {peak_kb / 1024:.1f} MB")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vorel", default="build/vorel")
    parser.add_argument("--scale", type=int, default=1, help="size multiplier (1: ~40k lines)")
    parser.add_argument("--keep", help="write the sources to this folder and keep them")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--reports", action="store_true",
                        help="time the listing and sourcemap of a full 64 KB program")
    args = parser.parse_args()

    vorel = os.path.abspath(args.vorel)
    workdir = args.keep or tempfile.mkdtemp(prefix="vorel-bench-")
    os.makedirs(workdir, exist_ok=True)
    if args.reports:
        bench_reports(vorel, workdir, args.runs)
    else:
        bench_assembly(vorel, workdir, args.scale, args.runs)
    if not args.keep:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
